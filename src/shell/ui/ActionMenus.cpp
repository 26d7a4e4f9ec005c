/*
 * Fills the menu bar from the layout table and keeps the entries' enabled and checked states
 * current. No menus exist until rebuild is called, which also serves to change the language. Each
 * command is recorded in m_actions with its id, and refreshStates goes through that list whenever
 * the dispatcher reports a change. An event filter on the top menus adds the closing of a submenu
 * by a second press.
 */
#include "shell/ui/ActionMenus.h"

#include "shell/ActionDispatcher.h"
#include "shell/MenuLayout.h"
#include "shell/Translator.h"

#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>

namespace kolibra {
namespace {

// "&" marks a mnemonic in Qt labels; the texts are shown as written.
QString escaped(QString label) {
    return label.replace(u'&', QStringLiteral("&&"));
}

} // namespace

ActionMenus::ActionMenus(QMenuBar& bar, ActionDispatcher& dispatcher, QObject* parent)
    : QObject(parent), m_bar(bar), m_dispatcher(dispatcher) {
    connect(&m_dispatcher, &ActionDispatcher::stateChanged, this, &ActionMenus::refreshStates);
}

void ActionMenus::rebuild(Language language) {
    m_bar.clear();
    // The list must be emptied along with the bar, or refreshStates would go on updating items of
    // the earlier menus.
    m_actions.clear();
    m_closedEntry = nullptr;
    m_bar.setAccessibleName(translate(language, u"aria.mainMenu"));
    // Used for top menus and submenus alike, so that commands in both are recorded and refreshed
    // in the same way.
    const auto addCommand = [&](QMenu* menu, ActionId id) {
        const Action& action = actionFor(id);
        QString text = escaped(actionLabel(action, language));
        // An empty shortcut text means none. Qt shows what follows the tab in the shortcut column,
        // but does not bind the key by it.
        if (*action.shownShortcut) {
            text += u'\t' + localisedShortcut(action.shownShortcut, language);
        }
        QAction* item = menu->addAction(text);
        // Only commands with a highlight rule can be checked; refreshStates relies on this to know
        // which items to ask about.
        item->setCheckable(action.highlighted != nullptr);
        connect(item, &QAction::triggered, this, [this, id] { m_dispatcher.trigger(id); });
        m_actions.emplace_back(item, id);
    };
    for (const TopMenu& topMenu : menuBarLayout()) {
        auto* menu = new QMenu(escaped(translate(language, QString::fromUtf8(topMenu.labelKey))), &m_bar);
        menu->setObjectName(QString::fromUtf8(topMenu.id) + QStringLiteral("Menu"));
        // Submenus need no filter: the entry that opens one lies in the top menu, which receives
        // the press.
        menu->installEventFilter(this);
        bool separatorPending = false;
        for (const MenuEntry& entry : topMenu.entries) {
            switch (entry.kind) {
            case MenuEntry::Kind::Separator:
                // A separator is held back until something follows it, so none appears first, last
                // or twice in a row. Separator, A, separator, separator, B, separator gives A, one
                // line, B.
                separatorPending = !menu->isEmpty();
                break;
            case MenuEntry::Kind::Command:
                if (separatorPending) {
                    menu->addSeparator();
                    separatorPending = false;
                }
                addCommand(menu, entry.action);
                break;
            case MenuEntry::Kind::Submenu: {
                if (separatorPending) {
                    menu->addSeparator();
                    separatorPending = false;
                }
                auto* sub = new QMenu(escaped(translate(language, QString::fromUtf8(entry.labelKey))), menu);
                for (ActionId id : entry.submenu) {
                    addCommand(sub, id);
                }
                menu->addMenu(sub);
                break;
            }
            }
        }
        m_bar.addMenu(menu);
    }
    refreshStates();
}

bool ActionMenus::eventFilter(QObject* watched, QEvent* event) {
    // A second press on a submenu's entry closes the submenu it opened. Qt opens submenus on hover and
    // on press and never closes them there, and reopens one as the pointer moves over its entry: the
    // entry stays closed until the pointer leaves it.
    auto* menu = qobject_cast<QMenu*>(watched);
    const bool press = event->type() == QEvent::MouseButtonPress;
    if (!menu || (!press && event->type() != QEvent::MouseMove)) {
        return QObject::eventFilter(watched, event);
    }
    // The cast is valid because only presses and moves get this far, and both are mouse events.
    // Between entries there is no action and the result is null.
    QAction* entry = menu->actionAt(static_cast<QMouseEvent*>(event)->position().toPoint());
    if (!press) {
        if (entry && entry == m_closedEntry) {
            // Keeps the move from QMenu, which would open the submenu again.
            return true;
        }
        m_closedEntry = nullptr;
    } else if (entry && entry->menu() && entry->menu()->isVisible()) {
        entry->menu()->hide();
        m_closedEntry = entry;
        // QMenu must not see this press either, as it would reopen the submenu just hidden.
        return true;
    } else {
        // Also reached by a third press on the same entry: its submenu is hidden by then, so the
        // mark is cleared and Qt opens it again.
        m_closedEntry = nullptr;
    }
    return QObject::eventFilter(watched, event);
}

void ActionMenus::refreshStates() {
    for (const auto& [item, id] : m_actions) {
        item->setEnabled(m_dispatcher.isEnabled(id));
        if (item->isCheckable()) {
            item->setChecked(m_dispatcher.isHighlighted(id));
        }
    }
}

} // namespace kolibra
