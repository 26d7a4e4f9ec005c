#pragma once

#include "shell/Language.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTableView;

namespace kolibra {

class ActionDispatcher;
class CallListModel;
class CallsController;
class Translator;

/**
 * The Calls list under the graphs: one row per call of the open sequence with its measurements. Choosing
 * a row selects that call; the row of the call the view selects is highlighted. Its buttons run the
 * calls' commands of the action table.
 */
class CallsPanel : public QWidget {
    Q_OBJECT

public:
    CallsPanel(CallsController& calls, ActionDispatcher& actions, QWidget* parent = nullptr);
    ~CallsPanel() override;

    void retranslate(const Translator& translator);
    void setDarkTheme(bool dark);
    QTableView& table() { return *m_table; }
    const CallListModel& model() const { return *m_model; }

    /** Shows what the controller holds; follows the selection of the view to the row of its call. */
    void refresh();

private:
    void refreshSelectedRow();

    CallsController& m_calls;
    ActionDispatcher& m_actions;
    CallListModel* m_model;
    QLabel* m_title;
    QLabel* m_count;
    QPushButton* m_export;
    QPushButton* m_openInTable;
    QPushButton* m_close;
    QStackedWidget* m_body;
    QTableView* m_table;
    QLabel* m_empty;
    Language m_language = defaultLanguage;
};

} // namespace kolibra
