#pragma once

#include "shell/Language.h"

#include <QPointF>
#include <functional>

class QMenu;
class QWidget;

namespace kolibra {

class ActionDispatcher;

/**
 * Opens the graph context menu of `window` near `windowPosition`, its items and enabling from the
 * action table. Choosing an item runs it and closes the menu; a press outside closes it; `closed`
 * follows either way.
 */
QMenu* openGraphContextMenu(ActionDispatcher& dispatcher, Language language, QWidget& window,
                            QPointF windowPosition, std::function<void()> closed);

} // namespace kolibra
