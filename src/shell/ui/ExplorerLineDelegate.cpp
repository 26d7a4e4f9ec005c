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
    const QColor text = open ? QColor(Qt::white) : palette.color(QPalette::Text);
    const QColor muted = open ? QColor(Qt::white) : palette.color(QPalette::PlaceholderText);
    QRect rect =
        option.rect.adjusted(explorerIndent(index.data(ExplorerLinesModel::DepthRole).toInt()), 0, -8, 0);

    // The marker: the fold arrow of a directory, a headphone for a file.
    const QString marker =
        directory ? (index.data(ExplorerLinesModel::ExpandedRole).toBool() ? QStringLiteral("\u2B9F")
                                                                           : QStringLiteral("\u2B9E"))
                  : QStringLiteral("\U0001F3A7");
    painter->setPen(directory ? muted : (open ? text : accent));
    painter->drawText(QRect(rect.left(), rect.top(), 18, rect.height()), Qt::AlignCenter, marker);
    rect.setLeft(rect.left() + 22);

    QString count;
    if (directory) {
        count = QString::number(index.data(ExplorerLinesModel::ChildCountRole).toInt());
        const int countWidth = option.fontMetrics.horizontalAdvance(count) + 6;
        painter->setPen(muted);
        painter->drawText(rect, Qt::AlignRight | Qt::AlignVCenter, count);
        rect.setRight(rect.right() - countWidth);
    }
    QFont font = option.font;
    font.setBold(directory);
    painter->setFont(font);
    painter->setPen(text);
    const QString name =
        QFontMetrics(font).elidedText(index.data().toString(), Qt::ElideMiddle, rect.width());
    painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, name);
    painter->restore();
}

QSize ExplorerLineDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {100, Explorer::lineHeight};
}

} // namespace kolibra
