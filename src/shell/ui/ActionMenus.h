#pragma once

#include "shell/Actions.h"

#include <QAction>
#include <QObject>
#include <QPointer>
#include <utility>
#include <vector>

class QMenuBar;

namespace kolibra {

class ActionDispatcher;

/**
 * Fills a menu bar from the menu layout and the action table: each entry shows its label and shortcut
 * and follows its enabling and highlight rules. A command without an operation stays in its place,
 * disabled. A press on an open submenu's entry closes that submenu.
 */
class ActionMenus : public QObject {
    Q_OBJECT

public:
    ActionMenus(QMenuBar& bar, ActionDispatcher& dispatcher, QObject* parent = nullptr);

    /** Builds the menus again, in `language`. */
    void rebuild(Language language);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshStates();

    QMenuBar& m_bar;
    ActionDispatcher& m_dispatcher;
    std::vector<std::pair<QAction*, ActionId>> m_actions;
    /** The submenu entry whose submenu a press closed, while the pointer stays on it. */
    QPointer<QAction> m_closedEntry;
};

} // namespace kolibra
