/*
 * Paints an explorer row from the model's roles: background, marker, count and name. One rectangle
 * shrinks as it goes: the indent and marker take from its left, the count from its right, and the
 * name gets the rest. The row height is fixed, which suits a list with uniform rows.
 */
#include "shell/ui/ExplorerLineDelegate.h"

#include "shell/Explorer.h"
#include "shell/ExplorerLinesModel.h"

#include <QPainter>

namespace kolibra {

void ExplorerLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    const bool directory = index.data(ExplorerLinesModel::DirectoryRole).toBool();
    const bool open = index.data(ExplorerLinesModel::OpenFileRole).toBool();
    const bool hovered = option.state & QStyle::State_MouseOver;
    const QPalette& palette = option.palette;
    const QColor accent(0x19, 0x7c, 0xa0);
    painter->save();
    if (open) {
        painter->fillRect(option.rect, accent);
    } else if (hovered) {
        QColor hover = accent;
        hover.setAlpha(40);
        painter->fillRect(option.rect, hover);
    }
    // An open file has the solid accent behind it, so its name and note turn white.
    const QColor text = open ? QColor(Qt::white) : palette.color(QPalette::Text);
    const QColor muted = open ? QColor(Qt::white) : palette.color(QPalette::PlaceholderText);
    // At depth 2 the content starts 8 + 14 * 2 = 36 pixels in; 8 pixels stay free on the right.
    QRect rect =
        option.rect.adjusted(explorerIndent(index.data(ExplorerLinesModel::DepthRole).toInt()), 0, -8, 0);

    // The marker: the fold arrow of a directory, a note for a file. Fonts without the arrow glyphs get
    // the same triangle drawn.
    const QRect marker(rect.left(), rect.top(), 18, rect.height());
    if (directory) {
        const bool expanded = index.data(ExplorerLinesModel::ExpandedRole).toBool();
        const char32_t arrow = expanded ? U'\u2B9F' : U'\u2B9E';
        painter->setPen(muted);
        if (option.fontMetrics.inFontUcs4(arrow)) {
            painter->drawText(marker, Qt::AlignCenter, QString::fromUcs4(&arrow, 1));
        } else {
            // The points are offsets from the marker's centre: the triangle points down when
            // expanded, right when folded.
            const QPointF c = QRectF(marker).center();
            const QPolygonF triangle =
                expanded ? QPolygonF({c + QPointF(-4, -2), c + QPointF(4, -2), c + QPointF(0, 3)})
                         : QPolygonF({c + QPointF(-2, -4), c + QPointF(-2, 4), c + QPointF(3, 0)});
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setBrush(muted);
            painter->drawPolygon(triangle);
            painter->setBrush(Qt::NoBrush);
        }
    } else {
        painter->setPen(open ? text : accent);
        painter->drawText(marker, Qt::AlignCenter, QStringLiteral("\u266A"));
    }
    // 18 pixels of marker and a gap of 4.
    rect.setLeft(rect.left() + 22);

    QString count;
    if (directory) {
        count = QString::number(index.data(ExplorerLinesModel::ChildCountRole).toInt());
        const int countWidth = option.fontMetrics.horizontalAdvance(count) + 6;
        painter->setPen(muted);
        painter->drawText(rect, Qt::AlignRight | Qt::AlignVCenter, count);
        // The count takes its room first so that the name is cut before it; 6 pixels keep them
        // apart.
        rect.setRight(rect.right() - countWidth);
    }
    QFont font = option.font;
    font.setBold(directory);
    painter->setFont(font);
    painter->setPen(text);
    // Measured in the bold font where it applies, since plain metrics would let a directory name
    // run too wide. The cut is in the middle, so the end of the name stays visible.
    const QString name =
        QFontMetrics(font).elidedText(index.data().toString(), Qt::ElideMiddle, rect.width());
    painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, name);
    painter->restore();
}

QSize ExplorerLineDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {100, Explorer::lineHeight};
}

} // namespace kolibra
