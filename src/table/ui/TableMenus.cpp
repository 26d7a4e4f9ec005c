/*
 * Builds the table's popups and turns a choice in them into a call on the TableModel. The two
 * context menus first adjust the model's selection to the clicked row or column, then popupMenu
 * makes the menu and records it in the model's overlays, and last the filled menu is shown inside
 * the window. The overlays are the state shared with the rest of the window: they are set when a
 * popup is made and reset when it hides or, for the column panel, is destroyed. Popups delete
 * themselves on closing, so callers keep no pointer to them.
 */
#include "table/ui/TableMenus.h"

#include "table/SheetSelection.h"
#include "table/TableModel.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace kolibra::tablemenus {

namespace {

// Keeps a popup of `size` at least `margin` pixels inside the window.
QPoint keptInside(QWidget* window, QPoint at, QSize size, int margin = 8) {
    // QRect::right() is left plus width minus one. With a window 800 wide at x = 100,
    // frame.right() is 899, so a popup 230 wide may start at 899 - 230 - 8 = 661 at most, and a
    // press at x = 850 opens it there. In a window only 200 wide that limit would be 299 - 230 - 8
    // = 61, below the lower limit of 108; std::max lifts it to 108, because std::clamp is
    // undefined when its limits are reversed.
    const QRect frame(window->mapToGlobal(QPoint(0, 0)), window->size());
    return {std::clamp(at.x(), frame.left() + margin,
                       std::max(frame.left() + margin, frame.right() - size.width() - margin)),
            std::clamp(at.y(), frame.top() + margin,
                       std::max(frame.top() + margin, frame.bottom() - size.height() - margin))};
}

// Name of a dynamic property on an action. An action that was never given it returns an invalid
// QVariant, which reads as false, so unmarked items close the menu as usual.
const char* const keepsMenuOpen = "keepsMenuOpen";

// A menu whose marked items act without closing it: "Show all" and "Hide all" are followed by ticking
// values in the same list.
class StayingMenu : public QMenu {
public:
    using QMenu::QMenu;

protected:
    // QMenu closes itself while handling the release on an item, so a marked item is triggered
    // here and the base class never sees the event. A release over no action, a disabled one or an
    // unmarked one goes to QMenu.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (QAction* action = actionAt(event->position().toPoint()); staysOpenFor(action)) {
            action->trigger();
            return;
        }
        QMenu::mouseReleaseEvent(event);
    }
    // The keyboard's counterpart of the release: these are the keys that would activate the
    // current item and close the menu. Arrows, Escape and other keys still reach QMenu.
    void keyPressEvent(QKeyEvent* event) override {
        const bool activates =
            event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
        if (activates && staysOpenFor(activeAction())) {
            activeAction()->trigger();
            return;
        }
        QMenu::keyPressEvent(event);
    }

private:
    // Accepts null, which actionAt and activeAction return when no item is under the pointer or
    // current.
    static bool staysOpenFor(const QAction* action) {
        return action && action->isEnabled() && action->property(keepsMenuOpen).toBool();
    }
};

// Makes an empty menu that deletes itself on closing and keeps the overlays in step with it.
// Changes are made to a copy of the current overlays, so fields that belong to other popups, such
// as columnPanelOpen, keep their value. The caller adds the items and calls popup().
QMenu* popupMenu(QWidget* window, TableModel& model, bool contextMenu) {
    auto* menu = new StayingMenu(window);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    TableOverlays overlays = model.overlays();
    overlays.contextMenuOpen = contextMenu;
    // One handler serves both kinds of menu, so it resets the context flag and the header column
    // together. It reads the overlays afresh, since they may have changed while the menu was open.
    QObject::connect(menu, &QMenu::aboutToHide, &model, [&model] {
        TableOverlays closed = model.overlays();
        closed.contextMenuOpen = false;
        closed.headerMenuColumn.reset();
        model.setOverlays(closed);
    });
    model.setOverlays(overlays);
    return menu;
}

} // namespace

void showHeaderMenu(QWidget* window, TableModel& model, const Translator& translator, int column, QPoint at) {
    QMenu* menu = popupMenu(window, model, false);
    // Read again after popupMenu has stored its own change; a copy taken earlier would undo it.
    TableOverlays overlays = model.overlays();
    overlays.headerMenuColumn = column;
    model.setOverlays(overlays);
    menu->addAction(translator.t(u"table.filter.sortAsc"), &model,
                    [&model, column] { model.sortColumn(column, SortDirection::Asc); });
    menu->addAction(translator.t(u"table.filter.sortDesc"), &model,
                    [&model, column] { model.sortColumn(column, SortDirection::Desc); });
    QAction* clear = menu->addAction(translator.t(u"table.filter.clearSort"), &model,
                                     [&model, column] { model.clearColumnSort(column); });
    // Clearing is offered when this column is among the sort keys, whatever its place in them.
    clear->setEnabled(std::any_of(model.view().sort.begin(), model.view().sort.end(),
                                  [column](const SortKey& key) { return key.column == column; }));
    menu->addSeparator();
    menu->addAction(translator.t(u"table.filter.hideColumn"), &model,
                    [&model, column] { model.hideColumn(column); });

    // The column's values, ticked when allowed (all while the column has no filter); the list scrolls.
    auto* values = new QListWidget;
    values->setMaximumHeight(150);
    values->setMinimumWidth(220);
    for (const QString& value : model.columnValues(column)) {
        auto* item =
            new QListWidgetItem(value.isEmpty() ? translator.t(u"table.filter.emptyValue") : value, values);
        // The raw value is kept beside the shown text, because an empty value is displayed as a
        // translated placeholder. Filters are looked up and changed with the raw value.
        item->setData(Qt::UserRole, value);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    }
    // Sets the ticks from the model's filter. setCheckState emits itemChanged, which would write
    // each tick back as a filter change, so the list's signals are blocked meanwhile. The lambda
    // holds the list by pointer; the actions using it belong to the same menu as the list.
    const auto showTicks = [&model, column, values] {
        const QSignalBlocker quiet(values);
        const auto filter = model.view().filters.find(column);
        for (int i = 0; i < values->count(); ++i) {
            QListWidgetItem* item = values->item(i);
            const bool allowed = filter == model.view().filters.end() ||
                                 filter->second.contains(item->data(Qt::UserRole).toString());
            item->setCheckState(allowed ? Qt::Checked : Qt::Unchecked);
        }
    };
    showTicks();
    QAction* showAll =
        menu->addAction(translator.t(u"table.filter.showAll"), &model, [&model, column, showTicks] {
            model.showAllModalities(column);
            showTicks();
        });
    QAction* hideAll =
        menu->addAction(translator.t(u"table.filter.hideAll"), &model, [&model, column, showTicks] {
            model.hideAllColumnValues(column);
            showTicks();
        });
    showAll->setProperty(keepsMenuOpen, true);
    hideAll->setProperty(keepsMenuOpen, true);
    // Connected after the first filling, so that building the list changes no filter. From here on
    // a tick by the user adds or removes that one value.
    QObject::connect(values, &QListWidget::itemChanged, &model, [&model, column](QListWidgetItem* item) {
        model.setColumnFilter(column, item->data(Qt::UserRole).toString(), item->checkState() == Qt::Checked);
    });
    auto* list = new QWidgetAction(menu);
    // The action takes ownership of the list and is itself a child of the menu, so the list goes
    // when the menu does.
    list->setDefaultWidget(values);
    menu->addSeparator();
    menu->addAction(list);
    // An assumed size, as the menu has not been laid out yet. The limits resemble those of
    // keptInside, but leave no margin on the right and bottom.
    const QSize size(250, 330);
    const QRect frame(window->mapToGlobal(QPoint(0, 0)), window->size());
    menu->popup(
        {std::clamp(at.x(), frame.left() + 8, std::max(frame.left() + 8, frame.right() - size.width())),
         std::clamp(at.y() + 2, frame.top() + 8, std::max(frame.top() + 8, frame.bottom() - size.height()))});
}

void showRowMenu(QWidget* window, TableModel& model, const Translator& translator, int row, QPoint at) {
    // Done before the menu opens, so the selection already covers the clicked row as
    // contextSelectRow decides. Duplicate and delete read the selection again when chosen and pass
    // it to actionIndices with that row.
    model.setSelection(contextSelectRow(model.selection(), row));
    QMenu* menu = popupMenu(window, model, true);
    menu->addAction(translator.t(u"table.context.insertRowBefore"), &model,
                    [&model, row] { model.insertRow(row); });
    menu->addAction(translator.t(u"table.context.insertRowAfter"), &model,
                    [&model, row] { model.insertRow(row, true); });
    menu->addAction(translator.t(u"table.context.duplicateRow"), &model,
                    [&model, row] { model.duplicateRows(actionIndices(model.selection().rows, row)); });
    menu->addSeparator();
    menu->addAction(translator.t(u"table.context.deleteRow"), &model,
                    [&model, row] { model.deleteRows(actionIndices(model.selection().rows, row)); });
    menu->popup(keptInside(window, at, {230, 150}));
}

// The column twin of showRowMenu: the selection is adjusted first, inserts use the clicked column
// alone, and duplicate and delete work on what actionIndices makes of the selected columns.
void showColumnMenu(QWidget* window, TableModel& model, const Translator& translator, int column, QPoint at) {
    model.setSelection(contextSelectColumn(model.selection(), column));
    QMenu* menu = popupMenu(window, model, true);
    menu->addAction(translator.t(u"table.context.insertColumnBefore"), &model,
                    [&model, column] { model.insertColumn(column); });
    menu->addAction(translator.t(u"table.context.insertColumnAfter"), &model,
                    [&model, column] { model.insertColumn(column, true); });
    menu->addAction(translator.t(u"table.context.duplicateColumn"), &model, [&model, column] {
        model.duplicateColumns(actionIndices(model.selection().columns, column));
    });
    menu->addSeparator();
    menu->addAction(translator.t(u"table.context.deleteColumn"), &model, [&model, column] {
        model.deleteColumns(actionIndices(model.selection().columns, column));
    });
    menu->popup(keptInside(window, at, {230, 150}));
}

void showColumnPanel(QWidget* window, TableModel& model, QPoint at) {
    auto* panel = new QFrame(window, Qt::Popup);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setObjectName(QStringLiteral("columnPanel"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto* scroll = new QScrollArea(panel);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* boxes = new QWidget;
    auto* layout = new QVBoxLayout(boxes);
    const QStringList& headers = model.document().headers;
    for (int column = 0; column < headers.size(); ++column) {
        auto* box = new QCheckBox(model.shownHeader(column), boxes);
        // Set before the connection is made, so the starting ticks do not call toggleColumn.
        box->setChecked(!model.view().hiddenColumns.contains(column));
        QObject::connect(box, &QCheckBox::toggled, &model,
                         [&model, column](bool visible) { model.toggleColumn(column, visible); });
        layout->addWidget(box);
    }
    layout->addStretch();
    scroll->setWidget(boxes);
    auto* outer = new QVBoxLayout(panel);
    outer->setContentsMargins(6, 6, 6, 6);
    outer->addWidget(scroll);
    // The content's height plus 16, limited by 360 and by the window's height less 80, but never
    // under 80. In a window 400 high, content of 500 gives min(360, 320, 516) = 320, and the boxes
    // scroll; in one 120 high the 40 left over becomes 80.
    const int height = std::min({360, window->height() - 80, boxes->sizeHint().height() + 16});
    panel->resize(std::clamp(boxes->sizeHint().width() + 30, 210, 320), std::max(80, height));
    TableOverlays overlays = model.overlays();
    overlays.columnPanelOpen = true;
    model.setOverlays(overlays);
    // Closing deletes the panel, and its destruction resets the flag. With the model as context,
    // the connection ends if the model is destroyed first, so the handler never touches a dead
    // model.
    QObject::connect(panel, &QObject::destroyed, &model, [&model] {
        TableOverlays closed = model.overlays();
        closed.columnPanelOpen = false;
        model.setOverlays(closed);
    });
    panel->move(at);
    panel->show();
}

} // namespace kolibra::tablemenus
