/*
 * Works out the selection that follows a key step, a press or a context menu, returning it as a
 * new value and leaving the old one untouched. Selections hold stored row and column indices; the
 * layout's lists turn these into display positions wherever neighbours, spans or blocks matter, so
 * sorted or hidden entries are followed as shown. Only EditSession keeps state between calls.
 */
#include "table/SheetSelection.h"

#include <algorithm>

namespace kolibra {

namespace {

// The span between two positions of a list, both included, in list order.
std::set<int> span(const QList<int>& order, int from, int to) {
    const int a = int(order.indexOf(from));
    const int b = int(order.indexOf(to));
    std::set<int> picked;
    // When an end is not shown there is no display order to follow, so the plain interval of
    // stored indices is taken, in either direction: 5 to 3 gives 3, 4, 5.
    if (a < 0 || b < 0) {
        for (int i = std::min(from, to); i <= std::max(from, to); ++i) {
            picked.insert(i);
        }
        return picked;
    }
    // Walks positions, not indices: in the order 4, 1, 7, 2 a span from 1 to 2 picks 1, 7 and 2.
    for (int i = std::min(a, b); i <= std::max(a, b); ++i) {
        picked.insert(order[i]);
    }
    return picked;
}

} // namespace

TableSelection soleCell(TableCell cell) {
    TableSelection selection;
    selection.active = cell;
    selection.range = std::pair(cell, cell);
    return selection;
}

bool isSoleSelection(const TableSelection& selection, TableCell cell) {
    // A whole row or column picked besides the cell makes this false, so a press then selects anew
    // instead of arming an edit.
    return selection.active == cell && selection.range == std::pair(cell, cell) && selection.rows.empty() &&
           selection.columns.empty();
}

std::optional<TableSelection> moveActiveCell(const TableSelection& selection, const SheetLayout& layout,
                                             int rowStep, int columnStep, bool wrap) {
    const int rowCount = int(layout.rows.size());
    const int columnCount = int(layout.columns.size());
    // Also keeps the clamps below valid, since an empty list would give them an upper bound of -1.
    if (rowCount == 0 || columnCount == 0) {
        return std::nullopt;
    }
    // A hidden active cell has position -1, raised to 0 before the step is added: one step down
    // then lands on position 1.
    int row = std::max(0, layout.rowPosition(selection.active.row)) + rowStep;
    int column = std::max(0, layout.columnPosition(selection.active.column)) + columnStep;
    // With three columns, a step right from position 2 gives 3, which becomes column 0 of the next
    // row. On the last row the clamp below cancels the row change, so the step ends at the first
    // column of that same row.
    if (wrap && column >= columnCount) {
        column = 0;
        ++row;
    } else if (wrap && column < 0) {
        column = columnCount - 1;
        --row;
    }
    row = std::clamp(row, 0, rowCount - 1);
    column = std::clamp(column, 0, columnCount - 1);
    return soleCell({layout.rows[row], layout.columns[column]});
}

CellPress pressCell(const TableSelection& selection, const std::optional<TableCell>& clickToEdit,
                    TableCell cell, bool shift) {
    // The second test keeps the cell armed even if the selection no longer is that cell alone. No
    // drag anchor is returned, so this press starts no drag.
    if (!shift && (isSoleSelection(selection, cell) || clickToEdit == cell)) {
        return {selection, cell, std::nullopt};
    }
    TableSelection next;
    next.active = cell;
    // The range's first cell stays fixed through repeated Shift presses, while the active cell
    // moves to the pressed one.
    next.range = shift && selection.range ? std::pair(selection.range->first, cell) : std::pair(cell, cell);
    return {next, std::nullopt, cell};
}

TableSelection pressRowNumber(const TableSelection& selection, const SheetLayout& layout, int row,
                              const Modifiers& modifiers) {
    TableSelection next;
    next.active = {row, selection.active.column};
    // Shift without an anchor falls through to the Ctrl or plain case. Starting from an empty
    // selection drops any cell range and picked columns.
    if (modifiers.shift && modifiers.anchor) {
        next.rows = span(layout.rows, *modifiers.anchor, row);
    } else if (modifiers.ctrl) {
        next.rows = selection.rows;
        // erase returns the number removed, so zero means the row was not picked and is added. The
        // row becomes active even when the press unpicks it.
        if (!next.rows.erase(row)) {
            next.rows.insert(row);
        }
    } else {
        next.rows = {row};
    }
    return next;
}

TableSelection pressColumnLetter(const TableSelection& selection, const SheetLayout& layout, int column,
                                 const Modifiers& modifiers) {
    TableSelection next;
    next.active = {selection.active.row, column};
    if (modifiers.shift && modifiers.anchor) {
        next.columns = span(layout.columns, *modifiers.anchor, column);
    } else if (modifiers.ctrl) {
        next.columns = selection.columns;
        // Toggles as for rows: a removal count of zero means the column has to be added.
        if (!next.columns.erase(column)) {
            next.columns.insert(column);
        }
    } else {
        next.columns = {column};
    }
    return next;
}

TableSelection selectEverything(const TableSelection& selection, const SheetLayout& layout) {
    TableSelection next;
    next.active = selection.active;
    next.rows = std::set<int>(layout.rows.begin(), layout.rows.end());
    next.columns = std::set<int>(layout.columns.begin(), layout.columns.end());
    // The active row moves to the top displayed row; with no rows shown it keeps its old value.
    if (!layout.rows.isEmpty()) {
        next.active.row = layout.rows.front();
    }
    return next;
}

QList<int> actionIndices(const std::set<int>& selected, int clicked) {
    if (selected.contains(clicked)) {
        // A std::set iterates in ascending order, which gives the order callers rely on.
        return QList<int>(selected.begin(), selected.end());
    }
    return {clicked};
}

TableSelection contextSelectRow(const TableSelection& selection, int row) {
    // An already picked row keeps the whole selection, so the menu can act on all picked rows.
    if (selection.rows.contains(row)) {
        return selection;
    }
    TableSelection next;
    next.active = {row, selection.active.column};
    next.rows = {row};
    return next;
}

TableSelection contextSelectColumn(const TableSelection& selection, int column) {
    if (selection.columns.contains(column)) {
        return selection;
    }
    TableSelection next;
    next.active = {selection.active.row, column};
    next.columns = {column};
    return next;
}

std::optional<std::pair<int, int>> displayPosition(const SheetLayout& layout, TableCell cell) {
    const int row = layout.rowPosition(cell.row);
    const int column = layout.columnPosition(cell.column);
    if (row < 0 || column < 0) {
        return std::nullopt;
    }
    return std::pair(row, column);
}

std::optional<DisplayRange> selectedBlock(const SheetLayout& layout, const TableSelection& selection) {
    const auto [from, to] = selection.range.value_or(std::pair(selection.active, selection.active));
    const auto a = displayPosition(layout, from);
    const auto b = displayPosition(layout, to);
    if (!a || !b) {
        return std::nullopt;
    }
    // A range may run upwards or leftwards from its start, and sorting can swap its ends on
    // screen, so each edge is taken by minimum and maximum.
    return DisplayRange{std::min(a->first, b->first), std::max(a->first, b->first),
                        std::min(a->second, b->second), std::max(a->second, b->second)};
}

bool EditSession::begin(const QString& key, const QString& original) {
    // Re-entering the same field keeps the first original text. After end() the same key counts as
    // a new edit.
    if (m_editing && key == m_key) {
        return false;
    }
    m_key = key;
    m_original = original;
    m_editing = true;
    return true;
}

QString EditSession::cellKey(TableCell cell) {
    return QStringLiteral("cell:%1:%2").arg(cell.row).arg(cell.column);
}

QString EditSession::headerKey(int column) {
    return QStringLiteral("header:%1").arg(column);
}

QString columnLetters(int column) {
    QString letters;
    // Letters have no zero digit, hence the n - 1. Column 27 starts at n = 28: 27 % 26 = 1 gives
    // B, then n = 1 gives A in front, so AB.
    for (int n = column + 1; n > 0; n = (n - 1) / 26) {
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    }
    return letters;
}

} // namespace kolibra
