#pragma once

#include <QStyledItemDelegate>

namespace kolibra {

class SheetView;
class TableModel;

/** Draws one cell: its selection state, the open button of a found recording, its text, the fill preview. */
class SheetDelegate : public QStyledItemDelegate {
public:
    SheetDelegate(const TableModel& table, SheetView& view);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    const TableModel& m_table;
    const SheetView& m_view;
};

} // namespace kolibra
