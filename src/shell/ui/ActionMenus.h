#pragma once

#include "shell/Actions.h"

#include <QObject>
#include <utility>
#include <vector>

class QAction;
class QMenuBar;

namespace kolibra {

class ActionDispatcher;

/**
 * Fills a menu bar from the menu layout and the action table: each entry shows its label and shortcut
 * and follows its enabling and highlight rules. A command without an operation stays in its place,
 * disabled.
 */
class ActionMenus : public QObject {
    Q_OBJECT

public:
    ActionMenus(QMenuBar& bar, ActionDispatcher& dispatcher, QObject* parent = nullptr);

    /** Builds the menus again, in `language`. */
    void rebuild(Language language);

private:
    void refreshStates();

    QMenuBar& m_bar;
    ActionDispatcher& m_dispatcher;
    std::vector<std::pair<QAction*, ActionId>> m_actions;
};

} // namespace kolibra
