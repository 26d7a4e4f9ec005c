/*
 * Builds a new graph context menu for each opening, from the dispatcher's state at that moment,
 * and shows it without waiting for a choice. The chosen command goes back to the dispatcher
 * through the event loop.
 */
#include "shell/ui/ActionContextMenu.h"

#include "shell/ActionDispatcher.h"
#include "shell/ToolbarLayout.h"
#include "shell/Translator.h"

#include <QMenu>

namespace kolibra {

QMenu* openGraphContextMenu(ActionDispatcher& dispatcher, Language language, QWidget& window,
                            QPointF windowPosition, std::function<void()> closed) {
    // Must come before the items are read, since both the list and the enabling below depend on
    // this state.
    dispatcher.refresh();
    auto* menu = new QMenu(&window);
    menu->setObjectName(QStringLiteral("graphContextMenu"));
    // The menu deletes itself once closed, so the returned pointer must not be used after that.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const ContextMenuItem& item : contextMenuItems(dispatcher.state())) {
        if (item.separator) {
            menu->addSeparator();
            continue;
        }
        QAction* entry =
            menu->addAction(translate(language, QString::fromUtf8(item.labelKey)).replace(u'&', "&&"));
        entry->setEnabled(dispatcher.isEnabled(item.action));
        const ActionId id = item.action;
        // Queued, so the menu is gone before the command opens a dialog or changes the graphs.
        QObject::connect(
            entry, &QAction::triggered, &dispatcher, [&dispatcher, id] { dispatcher.trigger(id); },
            Qt::QueuedConnection);
    }
    // With the window as context, the callback is dropped if the window is destroyed first. It
    // runs as the menu hides, ahead of the queued command.
    QObject::connect(menu, &QMenu::aboutToHide, &window, std::move(closed));
    const MenuPlacement at =
        contextMenuPlacement(windowPosition.x(), windowPosition.y(), window.width(), window.height());
    menu->popup(window.mapToGlobal(QPointF(at.x, at.y).toPoint()));
    return menu;
}

} // namespace kolibra
