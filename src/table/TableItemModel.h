#pragma once

#include "table/SheetSelection.h"

#include <QAbstractTableModel>

namespace kolibra {

class FileMatcher;
class TableModel;

/**
 * The table as an item view reads it: one item row per displayed row, one item column per visible
 * column. The view asks only for the items it draws, so a long table costs what is on screen.
 */
class TableItemModel : public QAbstractTableModel {
    Q_OBJECT

public:
    /** The item's stored cell (a QPoint: x = column, y = row). */
    static constexpr int storedCellRole = Qt::UserRole + 1;
    /** The path of the WAV file the cell names, when the last scan found one. */
    static constexpr int matchPathRole = Qt::UserRole + 2;
    /** The name of that file; Qt::AccessibleDescriptionRole says what the open button does with it. */
    static constexpr int matchNameRole = Qt::UserRole + 3;
    /** A column's header as the header row shows it (its default name when the text is empty). */
    static constexpr int headerTextRole = Qt::UserRole + 4;

    TableItemModel(TableModel& table, const FileMatcher& matches, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    const SheetLayout& layout() const { return m_layout; }
    QModelIndex indexOf(TableCell cell) const;
    TableCell cellAt(const QModelIndex& index) const;

    /** Items handed out since the last reset of the count: what the view actually asked for. */
    int itemsRead() const { return m_itemsRead; }
    void resetItemsRead() { m_itemsRead = 0; }

private:
    void tableChanged(const QString& type);
    void reload();

    TableModel& m_table;
    const FileMatcher& m_matches;
    SheetLayout m_layout;
    mutable int m_itemsRead = 0;
};

} // namespace kolibra
