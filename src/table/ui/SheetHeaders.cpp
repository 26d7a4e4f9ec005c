/*
 * Draws the sheet's column and row headers and turns mouse events on them into signals. Painting
 * maps a section through the item model's layout to a stored column or row, then reads selection,
 * sort and text from the models, so the headers keep no copy of that state. A press runs the other
 * way: its position gives the section, the zone inside the section decides which signal goes out,
 * and the receiver does the selecting. Signals carry section numbers, which the receiver must map
 * through the same layout.
 */
#include "table/ui/SheetHeaders.h"

#include "table/TableItemModel.h"
#include "table/TableModel.h"

#include <QMouseEvent>
#include <QPainter>

namespace kolibra {

namespace {
// Takes the global position along with the section and keys, so that a receiver can open a menu
// there without seeing the mouse event.
HeaderPress pressOf(int section, const QMouseEvent* event) {
    return {section, event->modifiers().testFlag(Qt::ShiftModifier),
            event->modifiers().testFlag(Qt::ControlModifier), event->globalPosition().toPoint()};
}
} // namespace

SheetColours sheetColours(bool dark) {
    if (dark) {
        // The values fill SheetColours by position: grid, header, headerText, selected,
        // selectedHeader, active, text, base. Reordering the struct's fields would swap colours
        // without any compile error.
        return {QColor(0x33, 0x40, 0x52), QColor(0x1b, 0x24, 0x31), QColor(0xa9, 0xba, 0xd0),
                QColor(0x1f, 0x3d, 0x5c), QColor(0x2a, 0x4d, 0x73), QColor(0x5a, 0xa9, 0xf0),
                QColor(0xe3, 0xea, 0xf2), QColor(0x12, 0x18, 0x22)};
    }
    return {QColor(0xd9, 0xe0, 0xe7), QColor(0xf3, 0xf6, 0xf8), QColor(0x4a, 0x58, 0x66),
            QColor(0xe3, 0xef, 0xfb), QColor(0xcc, 0xe0, 0xf5), QColor(0x1f, 0x6f, 0xc5),
            QColor(0x1d, 0x26, 0x30), QColor(0xff, 0xff, 0xff)};
}

SheetColumnHeader::SheetColumnHeader(TableModel& table, const TableItemModel& items, QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent), m_table(table), m_items(items) {
    // The base class's own click handling and highlighting stay off, because selection lives in
    // the table model and is drawn in paintSection.
    setSectionsClickable(false);
    setHighlightSections(false);
    setMinimumSectionSize(TableViewState::minimumColumnWidth);
    setDefaultSectionSize(TableViewState::defaultColumnWidth);
    setSectionResizeMode(QHeaderView::Interactive);
    setMouseTracking(true);
}

QSize SheetColumnHeader::sizeHint() const {
    return {QHeaderView::sizeHint().width(), 2 * rowHeight};
}

// Sits at the right end of the lower row, 4 pixels short of the section's edge. A section at x 100
// that is 120 wide gets x = 100 + 120 - 24 - 4 = 192, so the button covers 192 to 215.
QRect SheetColumnHeader::menuButtonRect(int section) const {
    const int x = sectionViewportPosition(section);
    return {x + sectionSize(section) - menuButtonWidth - 4, rowHeight + 2, menuButtonWidth, rowHeight - 4};
}

// Leaves 4 pixels on the left and 4 before the menu button. For the section at x 100 and 120 wide,
// the text starts at 104 and is 120 - 24 - 12 = 84 wide, ending just before 188, while the button
// starts at 192.
QRect SheetColumnHeader::headerTextRect(int section) const {
    const int x = sectionViewportPosition(section);
    return {x + 4, rowHeight + 2, sectionSize(section) - menuButtonWidth - 12, rowHeight - 4};
}

void SheetColumnHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    const SheetColours colours = sheetColours(m_dark);
    // A section that the layout doesn't hold yields -1 and is left unpainted.
    const int column = m_items.layout().columns.value(logicalIndex, -1);
    if (column < 0) {
        return;
    }
    const bool selected = m_table.selection().columns.contains(column);
    const QRect letters(rect.left(), rect.top(), rect.width(), rowHeight);
    const QRect header(rect.left(), rect.top() + rowHeight, rect.width(), rowHeight);
    painter->fillRect(letters, selected ? colours.selectedHeader : colours.header);
    painter->fillRect(header, selected ? colours.selected : colours.base);
    painter->setPen(colours.grid);
    // drawRect with a one pixel pen reaches one pixel past the rectangle's width and height, so
    // the outline is pulled in to stay inside the cell.
    painter->drawRect(letters.adjusted(0, 0, -1, -1));
    painter->drawRect(header.adjusted(0, 0, -1, -1));
    painter->setPen(colours.headerText);
    painter->drawText(letters, Qt::AlignCenter, columnLetters(column));

    QFont bold = painter->font();
    bold.setBold(true);
    painter->setFont(bold);
    painter->setPen(colours.text);
    // headerTextRect gives viewport coordinates, while the painter works in the rect it was
    // handed. Shifting by the difference of the two left edges keeps the text in place when they
    // differ.
    const QRect text =
        headerTextRect(logicalIndex).translated(rect.left() - sectionViewportPosition(logicalIndex), 0);
    painter->drawText(
        text, Qt::AlignVCenter | Qt::AlignLeft,
        fontMetrics().elidedText(
            m_items.headerData(logicalIndex, Qt::Horizontal, TableItemModel::headerTextRole).toString(),
            Qt::ElideRight, text.width()));
    const QRect button =
        menuButtonRect(logicalIndex).translated(rect.left() - sectionViewportPosition(logicalIndex), 0);
    const bool sorted = m_table.view().sort.end() !=
                        std::find_if(m_table.view().sort.begin(), m_table.view().sort.end(),
                                     [column](const SortKey& key) { return key.column == column; });
    painter->setPen(sorted ? colours.active : colours.headerText);
    painter->drawText(button, Qt::AlignCenter, m_table.headerIndicator(column));
}

// Marks the strips that are left to column resizing. In a section from 100 to 220 they are x >=
// 216 and x <= 103, which just miss the menu button (192 to 215) and the text (from 104). The
// first section has no left strip, as there is no column before it to resize.
bool SheetColumnHeader::nearEdge(const QPoint& position) const {
    const int section = logicalIndexAt(position);
    if (section < 0) {
        return false;
    }
    const int left = sectionViewportPosition(section);
    const int right = left + sectionSize(section);
    return position.x() >= right - 4 || (section > 0 && position.x() <= left + 3);
}

void SheetColumnHeader::mousePressEvent(QMouseEvent* event) {
    const int section = logicalIndexAt(event->position().toPoint());
    if (section < 0 || nearEdge(event->position().toPoint())) {
        QHeaderView::mousePressEvent(event); // the resize handle
        return;
    }
    const bool letterRow = event->position().y() < rowHeight;
    // Only the letter row has a context menu. A right press on the lower row falls to the next
    // branch and is ignored.
    if (event->button() == Qt::RightButton && letterRow) {
        emit letterMenuRequested(pressOf(section, event));
    } else if (event->button() != Qt::LeftButton) {
        return;
    } else if (letterRow) {
        m_dragSection = section;
        emit letterPressed(pressOf(section, event));
    } else if (menuButtonRect(section).contains(event->position().toPoint())) {
        emit menuButtonPressed(section, menuButtonRect(section));
    } else if (headerTextRect(section).contains(event->position().toPoint())) {
        emit headerTextPressed(section);
    } else {
        emit letterPressed(pressOf(section, event));
    }
}

void SheetColumnHeader::mouseMoveEvent(QMouseEvent* event) {
    if (m_dragSection >= 0 && event->buttons().testFlag(Qt::LeftButton)) {
        const int section = logicalIndexAt(event->position().toPoint());
        if (section >= 0 && section != m_dragSection) {
            HeaderPress press = pressOf(section, event);
            // Dragging over the letters is reported as a Shift press, so the receiver extends the
            // span from its anchor instead of starting a new selection.
            press.shift = true;
            emit letterPressed(press);
        }
        return;
    }
    // Moves also arrive with no button held, so the first one after the release ends the drag
    // here. The base class still needs the event for its resize handling.
    m_dragSection = -1;
    QHeaderView::mouseMoveEvent(event);
}

SheetRowHeader::SheetRowHeader(TableModel& table, const TableItemModel& items, QWidget* parent)
    : QHeaderView(Qt::Vertical, parent), m_table(table), m_items(items) {
    setSectionsClickable(false);
    setHighlightSections(false);
    setSectionResizeMode(QHeaderView::Fixed);
    // Rows share the height of one column header row, and the Fixed mode keeps the user from
    // changing it.
    setDefaultSectionSize(SheetColumnHeader::rowHeight);
    setMinimumSectionSize(SheetColumnHeader::rowHeight);
}

QSize SheetRowHeader::sizeHint() const {
    return {numberWidth, QHeaderView::sizeHint().height()};
}

void SheetRowHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    const SheetColours colours = sheetColours(m_dark);
    const int row = m_items.layout().rows.value(logicalIndex, -1);
    if (row < 0) {
        return;
    }
    const TableSelection& selection = m_table.selection();
    const bool selected = selection.rows.contains(row);
    const bool active = selection.active.row == row;
    // Selection wins over the active row: a row that is both gets selectedHeader, and one that is
    // only active gets the lighter mark.
    painter->fillRect(rect, selected ? colours.selectedHeader : active ? colours.selected : colours.header);
    painter->setPen(colours.grid);
    painter->drawRect(rect.adjusted(0, 0, -1, -1));
    painter->setPen(colours.headerText);
    // The number comes from the stored index, not the display position: stored row 4 shows as 5
    // even when it is displayed first.
    painter->drawText(rect, Qt::AlignCenter, QString::number(row + 1));
}

void SheetRowHeader::mousePressEvent(QMouseEvent* event) {
    const int section = logicalIndexAt(event->position().toPoint());
    if (section < 0) {
        return;
    }
    if (event->button() == Qt::RightButton) {
        emit rowMenuRequested(pressOf(section, event));
    } else if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        emit rowPressed(pressOf(section, event));
    }
}

void SheetRowHeader::mouseMoveEvent(QMouseEvent* event) {
    if (m_dragging && event->buttons().testFlag(Qt::LeftButton)) {
        const int section = logicalIndexAt(event->position().toPoint());
        if (section >= 0) {
            // Sent on every move over a row, the starting one included, so dragging back shrinks
            // the span again.
            emit rowDragged(section);
        }
    }
}

void SheetRowHeader::mouseReleaseEvent(QMouseEvent* event) {
    m_dragging = false;
    QHeaderView::mouseReleaseEvent(event);
}

} // namespace kolibra
