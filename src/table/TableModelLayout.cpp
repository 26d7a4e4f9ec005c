// The table's shape: rows and columns added, duplicated and deleted, widths, sorting, filters and
// hidden columns. Cells, history, import and what is derived from them are in TableModel.cpp.
#include "shell/Translator.h"
#include "table/TableModel.h"

#include <algorithm>

namespace kolibra {
namespace {

// The column's index once `removed` (ascending) are gone; none for a removed column.
std::optional<int> indexAfterRemoval(int column, const QList<int>& removed) {
    // `removed` must be ascending for the binary search. The distance to the first entry not below
    // `column` counts the removed columns to its left. With {1, 3} removed, column 2 becomes 1,
    // column 4 becomes 2 and column 3 has no index any more.
    const auto below = std::lower_bound(removed.begin(), removed.end(), column);
    if (below != removed.end() && *below == column) {
        return std::nullopt;
    }
    return column - int(below - removed.begin());
}

// The indices of `indices` below `count`, ascending, each once.
QList<int> existing(QList<int> indices, int count) {
    // Sorting comes first because unique only drops neighbouring duplicates. The callers depend on
    // the ascending result: they walk it backwards, search it with lower_bound and take its front
    // as the smallest index.
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    indices.removeIf([count](int index) { return index < 0 || index >= count; });
    return indices;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Rows

// Rows store no trailing empty cells: a new row is an empty list, which reads as a row of empty texts.
void TableModel::addRow() {
    pushUndo();
    m_document.rows.append(TableRow());
    m_document.dirty = true;
    gridChanged();
    finish("add-row");
}

void TableModel::insertRow(int index, bool after) {
    if (index < 0 || index >= rowCount()) {
        return;
    }
    // After the last row the position equals the row count, which insert accepts as an append.
    const int position = index + (after ? 1 : 0);
    pushUndo();
    m_document.rows.insert(position, TableRow());
    m_document.dirty = true;
    gridChanged();
    finish("insert-row");
}

void TableModel::duplicateRows(QList<int> indices) {
    indices = existing(std::move(indices), rowCount());
    if (indices.isEmpty()) {
        return;
    }
    // The undo step is pushed after the early returns and before the first change, so a call with
    // no valid index leaves the history alone. The other row and column operations keep the same
    // order.
    pushUndo();
    // From the bottom up, so that the indices still to come stay valid.
    for (auto it = indices.crbegin(); it != indices.crend(); ++it) {
        // Each copy lands directly below its original: duplicating rows 0 and 2 of A, B, C gives
        // A, A, B, C, C.
        m_document.rows.insert(*it + 1, m_document.rows[*it]);
    }
    // The selected indices are dropped because rows below a copy have moved and the old numbers
    // would name other rows.
    m_selection.rows.clear();
    m_document.dirty = true;
    gridChanged();
    finish("duplicate-rows");
}

void TableModel::deleteRows(QList<int> indices) {
    indices = existing(std::move(indices), rowCount());
    if (indices.isEmpty()) {
        return;
    }
    pushUndo();
    for (auto it = indices.crbegin(); it != indices.crend(); ++it) {
        m_document.rows.removeAt(*it);
    }
    // A table keeps at least one row, so deleting all of them leaves a single empty one. This also
    // keeps the row count minus one at zero or more for the active row below.
    if (m_document.rows.isEmpty()) {
        m_document.rows.append(TableRow());
    }
    m_selection.rows.clear();
    // The active row moves to where the first deleted row was, or to the last row if that place is
    // gone. Deleting rows 3 and 4 of five leaves three rows, so min(3, 2) makes row 2 active.
    m_selection.active.row = std::min(indices.front(), rowCount() - 1);
    m_document.dirty = true;
    gridChanged();
    finish("delete-rows");
}

// ---------------------------------------------------------------------------------------------------
// Columns

void TableModel::addColumn() {
    pushUndo();
    // The new last column's cells are missing from every row, so they read as empty: no row changes.
    m_document.headers.append(columnName(columnCount()));
    // The widths list runs parallel to the headers, so every operation that adds or removes a
    // header does the same here at the same index.
    m_view.columnWidths.append(TableViewState::defaultColumnWidth);
    m_document.dirty = true;
    gridChanged();
    finish("add-column");
}

void TableModel::insertColumn(int index, bool after) {
    if (index < 0 || index >= columnCount()) {
        return;
    }
    const int position = index + (after ? 1 : 0);
    pushUndo();
    // The default name follows the number of columns, not the position: a column inserted anywhere
    // into a table of three is named as the fourth. It is taken before the header is inserted,
    // while the count is still the old one.
    const QString name = columnName(columnCount());
    m_document.headers.insert(position, name);
    // Only rows that reach the new column shift; shorter ones read as empty there already.
    for (TableRow& row : m_document.rows) {
        if (row.size() > position) {
            row.edit([position](QStringList& cells) { cells.insert(position, QString()); });
        }
    }
    m_view.columnWidths.insert(position, TableViewState::defaultColumnWidth);
    m_document.dirty = true;
    gridChanged();
    clearTableState();
    finish("insert-column");
}

void TableModel::duplicateColumns(QList<int> indices) {
    indices = existing(std::move(indices), columnCount());
    if (indices.isEmpty()) {
        return;
    }
    pushUndo();
    const QString suffix = translate(m_language, u"table.copySuffix");
    // Going from the right keeps the smaller indices valid while the header, cells and width of
    // each column are copied to the place just after it.
    for (auto it = indices.crbegin(); it != indices.crend(); ++it) {
        const int column = *it;
        m_document.headers.insert(column + 1, m_document.headers[column] + u' ' + suffix);
        for (TableRow& row : m_document.rows) {
            // A row that ends before this column has no cell to copy, and both original and copy
            // read as empty.
            if (row.size() > column) {
                row.edit([column](QStringList& cells) { cells.insert(column + 1, cells[column]); });
            }
        }
        m_view.columnWidths.insert(column + 1, m_view.columnWidths[column]);
    }
    // Filters, keys and flags stay on the data they were set on; the copies start without any.
    remapColumnState([&indices](int column) {
        // A column shifts by the number of duplicated columns strictly to its left, so an original
        // stays before its own copy. With 1 and 3 duplicated, column 1 stays 1, 2 becomes 3, 3
        // becomes 4 and 4 becomes 6.
        return column + int(std::lower_bound(indices.begin(), indices.end(), column) - indices.begin());
    });
    m_selection.columns.clear();
    m_overlays.headerMenuColumn.reset();
    m_overlays.contextMenuOpen = false;
    m_document.dirty = true;
    gridChanged();
    finish("duplicate-columns");
}

void TableModel::deleteColumns(QList<int> indices) {
    indices = existing(std::move(indices), columnCount());
    if (indices.isEmpty()) {
        return;
    }
    pushUndo();
    for (auto it = indices.crbegin(); it != indices.crend(); ++it) {
        m_document.headers.removeAt(*it);
        m_view.columnWidths.removeAt(*it);
        for (TableRow& row : m_document.rows) {
            if (*it < row.size()) {
                row.edit([column = *it](QStringList& cells) { cells.removeAt(column); });
            }
        }
    }
    // A table keeps at least one column. When all are deleted, a default one takes their place and
    // the rows stay in number but lose their cells.
    if (m_document.headers.isEmpty()) {
        m_document.headers = {columnName(0)};
        m_view.columnWidths = {TableViewState::defaultColumnWidth};
        for (TableRow& row : m_document.rows) {
            row = TableRow();
        }
    }
    // The indices in `indices` refer to the columns before the deletion, as do the stored filters,
    // sort keys and hidden flags. If every column was deleted, all of them are dropped and the
    // replacement column starts with none.
    remapColumnState([&indices](int column) { return indexAfterRemoval(column, indices); });
    m_selection.columns.clear();
    m_overlays.headerMenuColumn.reset();
    m_overlays.contextMenuOpen = false;
    // Computed after the replacement column is in place, so the count is at least 1 and the result
    // never negative.
    m_selection.active.column = std::min(indices.front(), columnCount() - 1);
    m_document.dirty = true;
    gridChanged();
    emit scanRequested();
    finish("delete-columns");
}

void TableModel::setColumnWidth(int column, int width) {
    if (column < 0 || column >= m_view.columnWidths.size()) {
        return;
    }
    // Narrower widths are raised to the minimum; there is no upper limit. A width change pushes no
    // undo step and does not mark the document dirty.
    m_view.columnWidths[column] = std::max(width, TableViewState::minimumColumnWidth);
    finish("set-column-width");
}

void TableModel::adjustWidths() {
    // Surplus widths are cut from the end and missing ones filled with the default; the remaining
    // columns keep theirs.
    m_view.columnWidths.resize(columnCount(), TableViewState::defaultColumnWidth);
}

void TableModel::dropStateBeyond(int count) {
    remapColumnState(
        [count](int column) { return column < count ? std::optional<int>(column) : std::nullopt; });
}

// Moves filters, sort keys and hidden flags to new column indices, dropping those for which
// `newIndex` gives none. `newIndex` must give different columns different results, since emplace
// would discard a second filter for the same index. The containers are rebuilt because map and set
// keys cannot be changed in place. Sort keys keep their relative order.
void TableModel::remapColumnState(const std::function<std::optional<int>(int)>& newIndex) {
    std::map<int, QSet<QString>> filters;
    for (auto& [column, allowed] : m_view.filters) {
        if (const std::optional<int> moved = newIndex(column)) {
            filters.emplace(*moved, std::move(allowed));
        }
    }
    m_view.filters = std::move(filters);
    QList<SortKey> sort;
    for (const SortKey& key : m_view.sort) {
        if (const std::optional<int> moved = newIndex(key.column)) {
            sort.append({*moved, key.direction});
        }
    }
    m_view.sort = std::move(sort);
    std::set<int> hidden;
    for (const int column : m_view.hiddenColumns) {
        if (const std::optional<int> moved = newIndex(column)) {
            hidden.insert(*moved);
        }
    }
    m_view.hiddenColumns = std::move(hidden);
}

// ---------------------------------------------------------------------------------------------------
// Sort, filters, hidden columns

void TableModel::sortColumn(int column, SortDirection direction) {
    if (column < 0 || column >= columnCount()) {
        return;
    }
    // A column has at most one sort key. Sorting it again changes the direction but keeps the
    // key's place, while a new key goes last: with keys on columns 2 and 0, sorting 1 gives 2, 0,
    // 1.
    const auto key = std::find_if(m_view.sort.begin(), m_view.sort.end(),
                                  [column](const SortKey& k) { return k.column == column; });
    if (key != m_view.sort.end()) {
        key->direction = direction;
    } else {
        m_view.sort.append({column, direction});
    }
    m_overlays.headerMenuColumn.reset();
    viewChanged();
    finish("sort-column");
}

void TableModel::clearColumnSort(int column) {
    m_view.sort.removeIf([column](const SortKey& key) { return key.column == column; });
    m_overlays.headerMenuColumn.reset();
    viewChanged();
    finish("clear-column-sort");
}

void TableModel::setColumnFilter(int column, const QString& value, bool allowed) {
    if (column < 0 || column >= columnCount()) {
        return;
    }
    auto entry = m_view.filters.find(column);
    // A filter is the set of allowed texts. The first change starts from all distinct values of
    // the column, so disallowing "b" among "a", "b" and "c" leaves "a" and "c" allowed.
    if (entry == m_view.filters.end()) {
        entry = m_view.filters.emplace(column, distinctValues(column)).first;
    }
    if (allowed) {
        entry->second.insert(value);
    } else {
        entry->second.remove(value);
    }
    filtersChanged();
    finish("set-column-filter");
}

void TableModel::showAllModalities(int column) {
    if (column < 0 || column >= columnCount()) {
        return;
    }
    m_view.filters[column] = distinctValues(column);
    filtersChanged();
    finish("show-all-modalities");
}

void TableModel::hideAllColumnValues(int column) {
    if (column < 0 || column >= columnCount()) {
        return;
    }
    // An empty set still counts as a filter entry, so setColumnFilter does not refill it: allowing
    // "b" next leaves only "b" allowed.
    m_view.filters[column] = {};
    filtersChanged();
    finish("hide-all-column-values");
}

void TableModel::hideColumn(int column) {
    toggleColumn(column, false);
}

// Only the hidden flag changes; the column's cells, filter and sort key stay as they are, so the
// row order needs no update.
void TableModel::toggleColumn(int column, bool visible) {
    if (column < 0 || column >= columnCount()) {
        return;
    }
    if (visible) {
        m_view.hiddenColumns.erase(column);
    } else {
        m_view.hiddenColumns.insert(column);
    }
    finish(visible ? "show-column" : "hide-column");
}

void TableModel::setSelection(const TableSelection& selection) {
    m_selection = selection;
    finish("set-selection");
}

void TableModel::setOverlays(const TableOverlays& overlays) {
    m_overlays = overlays;
    finish("set-overlays");
}

} // namespace kolibra
