#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <map>
#include <optional>
#include <set>

namespace kolibra {

enum class SortDirection { Asc, Desc };

/** One key of the multi-column sort; the list order of the keys is their priority. */
struct SortKey {
    int column = 0;
    SortDirection direction = SortDirection::Asc;

    bool operator==(const SortKey&) const = default;
};

/** How the table is shown: nothing here reorders or removes stored rows. */
struct TableViewState {
    static constexpr int defaultColumnWidth = 160;
    static constexpr int minimumColumnWidth = 72;

    QList<int> columnWidths;              // one per column
    std::set<int> hiddenColumns;          // columns not drawn
    std::map<int, QSet<QString>> filters; // allowed texts per filtered column; an empty set filters nothing
    QList<SortKey> sort;                  // first = highest priority
};

/** A cell by stored row index and column index. */
struct TableCell {
    int row = 0;
    int column = 0;

    bool operator==(const TableCell&) const = default;
};

/** The window's selection, in stored coordinates, as far as the table operations read and change it. */
struct TableSelection {
    TableCell active;
    /** Corners of the selected cell range; the cells between them are taken in display order. */
    std::optional<std::pair<TableCell, TableCell>> range;
    std::set<int> rows;    // selected stored rows
    std::set<int> columns; // selected columns

    bool operator==(const TableSelection&) const = default;
};

/** The menus and panel that operations close. */
struct TableOverlays {
    std::optional<int> headerMenuColumn;
    bool contextMenuOpen = false;
    bool columnPanelOpen = false;

    bool operator==(const TableOverlays&) const = default;
};

} // namespace kolibra
