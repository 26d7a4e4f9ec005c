#pragma once

#include "shell/Translator.h"

#include <QPoint>

class QWidget;

namespace kolibra {

class TableModel;

/**
 * The table's menus: a column's header menu (sort, hide, value filters), the row and column context
 * menus acting on the action selection, and the show/hide-columns panel. Each is a popup: a press
 * outside it closes it, and every item closes its menu.
 */
namespace tablemenus {

/** Under the header's menu button at `at` (global), kept inside the window. */
void showHeaderMenu(QWidget* window, TableModel& model, const Translator& translator, int column, QPoint at);
/** At the pointer; duplicate and delete act on all selected rows when the clicked row is one of them. */
void showRowMenu(QWidget* window, TableModel& model, const Translator& translator, int row, QPoint at);
void showColumnMenu(QWidget* window, TableModel& model, const Translator& translator, int column, QPoint at);
/** One check box per column, ticked when the column is shown. */
void showColumnPanel(QWidget* window, TableModel& model, QPoint at);

} // namespace tablemenus
} // namespace kolibra
