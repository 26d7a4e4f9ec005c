#pragma once

#include <QStyledItemDelegate>

namespace kolibra {

/** Draws one explorer line: indent by depth, fold arrow or headphone icon, name, and child count. */
class ExplorerLineDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

/** Left indent of a line at `depth`, in pixels. */
constexpr int explorerIndent(int depth) {
    return 8 + 14 * depth;
}

} // namespace kolibra
