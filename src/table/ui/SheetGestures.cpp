// The sheet's pointer and keyboard gestures; the rest of the view is in SheetView.cpp.
#include "table/TableItemModel.h"
#include "table/TableModel.h"
#include "table/ui/SheetView.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <algorithm>

namespace kolibra {

void SheetView::mousePressEvent(QMouseEvent* event) {
    const QPoint position = event->position().toPoint();
    const QModelIndex index = indexAt(position);
    // Tested before the cell, because the handle straddles the corner of the block's last cell and
    // can lie over a neighbour or beyond the last cell, where no index is valid. It can be hit up
    // to 2 pixels outside its drawn edge.
    if (event->button() == Qt::LeftButton && fillHandleRect().adjusted(-2, -2, 2, 2).contains(position) &&
        m_block) {
        endEditing();
        // Marks a fill drag; the plan itself comes with the first move over a cell.
        m_fillSource = m_block;
        return;
    }
    if (!index.isValid()) {
        return;
    }
    const TableCell cell = m_items.cellAt(index);
    if (event->button() == Qt::RightButton) {
        // startEditing also selects the cell when it is not the sole selection, so this path needs
        // no pressCell.
        startEditing(cell);
        return;
    }
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const QVariant path = index.data(TableItemModel::matchPathRole);
    if (!path.isNull() && openButtonRect(visualRect(index)).contains(position)) {
        // The open button neither selects the cell nor edits it.
        emit openFileRequested(path.toString(), index.data(TableItemModel::matchNameRole).toString());
        return;
    }
    // Works from the selection as it was before this press. The two results kept below carry the
    // press on: the anchor to mouseMoveEvent, the cell to edit to mouseReleaseEvent.
    const CellPress press =
        pressCell(m_table.selection(), m_clickToEdit, cell, event->modifiers().testFlag(Qt::ShiftModifier));
    m_clickToEdit = press.clickToEdit;
    m_dragAnchor = press.dragAnchor;
    // Without an anchor the press changes neither the selection nor an open field.
    if (press.dragAnchor) {
        endEditing();
        m_table.setSelection(press.selection);
    }
}

void SheetView::mouseMoveEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    // Off the cells, the last plan or range stays as it was.
    if (!index.isValid() || !event->buttons().testFlag(Qt::LeftButton)) {
        return;
    }
    if (m_fillSource) {
        // Planned anew from the source at each move, so dragging back shrinks the area again.
        m_fillPlan = planFill(*m_fillSource, index.row(), index.column());
        viewport()->update();
        return;
    }
    if (m_dragAnchor) {
        const TableCell cell = m_items.cellAt(index);
        TableSelection selection;
        // The active cell follows the pointer while the anchor stays the first corner. Starting
        // from an empty selection drops selected rows and columns.
        selection.active = cell;
        selection.range = std::pair(*m_dragAnchor, cell);
        // Many moves stay within one cell; they must not set the same selection again.
        if (selection != m_table.selection()) {
            m_table.setSelection(selection);
        }
    }
}

void SheetView::mouseReleaseEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (m_fillSource) {
        // Pressing and releasing the handle without a move over a cell leaves no plan, so nothing
        // is filled.
        if (m_fillPlan) {
            m_table.applyFill(*m_fillPlan);
        }
        endDrags();
        return;
    }
    // A click edits only when it is released over the cell the press marked; a drag to another
    // cell fails this test. startEditing takes the cell by value, as it resets m_clickToEdit on
    // its way.
    if (m_clickToEdit && index.isValid() && m_items.cellAt(index) == *m_clickToEdit &&
        event->button() == Qt::LeftButton) {
        startEditing(*m_clickToEdit);
    }
    endDrags();
}

void SheetView::endDrags() {
    m_dragAnchor.reset();
    m_fillSource.reset();
    // The plan's outlines are on screen only while there is a plan, so only then is a repaint
    // needed.
    if (m_fillPlan) {
        m_fillPlan.reset();
        viewport()->update();
    }
}

void SheetView::focusOutEvent(QFocusEvent* event) {
    // The window losing focus ends drags, and applies a fill in progress as a release would.
    if (m_fillSource && m_fillPlan && event->reason() == Qt::ActiveWindowFocusReason) {
        // Has to come before endDrags, which drops the plan.
        m_table.applyFill(*m_fillPlan);
    }
    if (event->reason() == Qt::ActiveWindowFocusReason) {
        endDrags();
    }
    QTableView::focusOutEvent(event);
}

// Qt sends the second press of a double click here and not to mousePressEvent, so the edit is
// started directly.
void SheetView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && event->button() == Qt::LeftButton &&
        !openButtonRect(visualRect(index)).contains(event->position().toPoint())) {
        startEditing(m_items.cellAt(index));
    }
}

// The base handler is not called, so the view's own key navigation stays out of the way. An
// ignored key goes on to the parent widget.
void SheetView::keyPressEvent(QKeyEvent* event) {
    if (!handleKey(*event)) {
        event->ignore();
    }
}

// Returns true when the key was used. Navigation goes through moveBy, which works in steps of
// displayed rows and columns.
bool SheetView::handleKey(const QKeyEvent& event) {
    const Qt::KeyboardModifiers mods = event.modifiers();
    // Keys a field leaves unused (its arrows) reach the sheet through the viewport: they stay the field's.
    if (isEditing() || mods.testFlag(Qt::ControlModifier) || mods.testFlag(Qt::AltModifier) ||
        mods.testFlag(Qt::MetaModifier)) {
        return false;
    }
    const TableCell active = m_table.selection().active;
    switch (event.key()) {
    case Qt::Key_F2:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        startEditing(active);
        return true;
    case Qt::Key_Delete:
        m_table.clearSelectedCells();
        return true;
    case Qt::Key_Tab:
        // Tab passes true to wrap, unlike the arrows. Shift+Tab may arrive as Tab with the
        // modifier or as Backtab, and both step back.
        moveBy(0, mods.testFlag(Qt::ShiftModifier) ? -1 : 1, true);
        return true;
    case Qt::Key_Backtab:
        moveBy(0, -1, true);
        return true;
    case Qt::Key_Up:
        moveBy(-1, 0, false);
        return true;
    case Qt::Key_Down:
        moveBy(1, 0, false);
        return true;
    case Qt::Key_Left:
        moveBy(0, -1, false);
        return true;
    case Qt::Key_Right:
        moveBy(0, 1, false);
        return true;
    // Moves past the edges stop there, so a step of every row or column reaches the first or the last.
    case Qt::Key_PageUp:
        moveBy(-rowsPerPage(), 0, false);
        return true;
    case Qt::Key_PageDown:
        moveBy(rowsPerPage(), 0, false);
        return true;
    case Qt::Key_Home:
        moveBy(0, -int(m_items.layout().columns.size()), false);
        return true;
    case Qt::Key_End:
        moveBy(0, int(m_items.layout().columns.size()), false);
        return true;
    default:
        break;
    }
    const QString text = event.text();
    // Typing over a cell starts an edit that replaces its text with the character. Keys such as
    // Backspace give a control character, which isPrint turns down.
    if (text.size() == 1 && text[0].isPrint()) {
        startEditing(active, text);
        return true;
    }
    return false;
}

// The rows in sight less one, so that the row at the edge of one page is still seen on the next.
int SheetView::rowsPerPage() const {
    // A viewport 300 pixels high with rows of 28 gives 300 / 28 = 10, less one is 9. The inner
    // limit prevents a division by zero, the outer one keeps a page step from being 0 in a very
    // low viewport.
    return std::max(1, viewport()->height() / std::max(1, verticalHeader()->defaultSectionSize()) - 1);
}

// Outlines and handle are drawn after the base class has painted the cells, or the cells would
// cover them.
void SheetView::paintEvent(QPaintEvent* event) {
    QTableView::paintEvent(event);
    QPainter painter(viewport());
    const SheetColours colours = sheetColours(m_dark);
    const auto outline = [&](const DisplayRange& range, Qt::PenStyle style) {
        const QRect first = visualRect(m_items.index(range.firstRow, range.firstColumn));
        const QRect last = visualRect(m_items.index(range.lastRow, range.lastColumn));
        painter.setPen(QPen(colours.active, 2, style));
        painter.setBrush(Qt::NoBrush);
        // Drawn 1 pixel in from the cells' edges, to leave room for the pen's width of 2.
        painter.drawRect(first.united(last).adjusted(1, 1, -1, -1));
    };
    // During a fill the plan's source and area stand in for the outline of the block. The source
    // comes second, so its solid line covers the dashes where the two share an edge.
    if (m_fillPlan) {
        outline(m_fillPlan->area, Qt::DashLine);
        outline(m_fillPlan->source, Qt::SolidLine);
    } else if (m_block && m_table.selection().range &&
               m_table.selection().range->first != m_table.selection().range->second) {
        // Reached only when the range's two corners differ; a range of one cell gets no outline
        // here.
        outline(*m_block, Qt::SolidLine);
    }
    const QRect handle = fillHandleRect();
    if (handle.isValid()) {
        painter.fillRect(handle, colours.active);
        painter.setPen(colours.base);
        painter.drawRect(handle);
    }
}

} // namespace kolibra
