/*
 * Paints a sheet cell in layers: background, grid lines, the open button where the cell has a
 * match path, the shortened text, and last the frame of the active cell. Each paint reads the
 * selection from the table model and the block and fill preview from the view, so the delegate
 * keeps no drawing state of its own. Selected rows and columns are stored indices, while the block
 * and the preview use displayed ones, which is why both the index and its stored cell are needed.
 */
#include "table/ui/SheetDelegate.h"

#include "table/TableItemModel.h"
#include "table/TableModel.h"
#include "table/ui/SheetView.h"

#include <QPainter>
#include <QPainterPath>

namespace kolibra {

SheetDelegate::SheetDelegate(const TableModel& table, SheetView& view)
    : QStyledItemDelegate(&view), m_table(table), m_view(view) {}

void SheetDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const {
    const SheetColours colours = sheetColours(m_view.isDark());
    const TableSelection& selection = m_table.selection();
    // The role packs the stored cell into a point: x is the column, y the row.
    const QPoint stored = index.data(TableItemModel::storedCellRole).toPoint();
    const TableCell cell{stored.y(), stored.x()};
    const auto& block = m_view.block();
    // A range whose two corners are the same cell does not count as a block, so a single active
    // cell is framed but not shaded.
    const bool inBlock = block && block->contains(index.row(), index.column()) &&
                         (selection.range.has_value() && selection.range->first != selection.range->second);
    const bool selected =
        selection.rows.contains(cell.row) || selection.columns.contains(cell.column) || inBlock;
    const auto& fill = m_view.fillPreview();
    const bool previewed = fill && fill->area.contains(index.row(), index.column());
    const QRect rect = option.rect;

    painter->save();
    painter->fillRect(rect, selected || previewed ? colours.selected : colours.base);
    // The rest of the active row gets the selection colour at alpha 110 of 255; selected cells
    // already have it in full.
    if (selection.active.row == cell.row && !selected) {
        painter->fillRect(
            rect, QColor(colours.selected.red(), colours.selected.green(), colours.selected.blue(), 110));
    }
    painter->setPen(colours.grid);
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    painter->drawLine(rect.topRight(), rect.bottomRight());

    QRect textRect = rect.adjusted(6, 0, -6, 0);
    if (!index.data(TableItemModel::matchPathRole).isNull()) {
        // The open button: a small page with a play mark, at the start of the cell.
        const QRect button = SheetView::openButtonRect(rect).adjusted(3, 5, -3, -5);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(colours.active, 1.2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(button, 3, 3);
        QPainterPath play;
        const QPointF c = QRectF(button).center();
        play.moveTo(c.x() - 2.5, c.y() - 4);
        play.lineTo(c.x() + 3.5, c.y());
        play.lineTo(c.x() - 2.5, c.y() + 4);
        play.closeSubpath();
        painter->fillPath(play, colours.active);
        textRect.setLeft(rect.left() + SheetView::openButtonWidth + 4);
    }
    painter->setPen(colours.text);
    painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                      option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                    textRect.width()));
    if (selection.active == cell) {
        painter->setPen(QPen(colours.active, 2));
        painter->setBrush(Qt::NoBrush);
        // The inset of one pixel keeps the two-pixel frame inside the cell, clear of its
        // neighbours.
        painter->drawRect(rect.adjusted(1, 1, -1, -1));
    }
    painter->restore();
}

} // namespace kolibra
