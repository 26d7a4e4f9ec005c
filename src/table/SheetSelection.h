#pragma once

#include "table/FillPlan.h"
#include "table/TableViewState.h"

#include <QList>
#include <QString>
#include <optional>

namespace kolibra {

/** What the sheet shows: displayed rows (stored indices, display order) and visible columns, in order. */
struct SheetLayout {
    QList<int> rows;
    QList<int> columns;

    int rowPosition(int row) const { return int(rows.indexOf(row)); }
    int columnPosition(int column) const { return int(columns.indexOf(column)); }
};

/** The cell alone selected: active, the range is that cell, no rows or columns. */
TableSelection soleCell(TableCell cell);
bool isSoleSelection(const TableSelection& selection, TableCell cell);

/**
 * The arrow keys and Tab: a step from the active cell's display position (0 when it is not shown),
 * clamped to the shown rows and columns; with `wrap` a column step past either edge continues on the
 * next or previous row. The new cell is selected alone. None when nothing is shown.
 */
std::optional<TableSelection> moveActiveCell(const TableSelection& selection, const SheetLayout& layout,
                                             int rowStep, int columnStep, bool wrap);

/**
 * A left press on a cell. A press on the cell that is already the sole selection (or on the one
 * remembered from such a press), without Shift, only remembers it: the click that follows edits it.
 * Otherwise the cell becomes active and the range is that cell, or runs from the range's start with Shift.
 */
struct CellPress {
    TableSelection selection;
    /** The cell whose next click starts editing. */
    std::optional<TableCell> clickToEdit;
    /** The press started a drag over cells from this anchor. */
    std::optional<TableCell> dragAnchor;
};
CellPress pressCell(const TableSelection& selection, const std::optional<TableCell>& clickToEdit,
                    TableCell cell, bool shift);

/** The keys held on a press on a row number or column letter, and the anchor of Shift spans. */
struct Modifiers {
    bool shift = false;
    bool ctrl = false;
    /** The row (or column) Shift extends from, when the anchor is of that kind. */
    std::optional<int> anchor;
};
/** Whole rows picked from the row numbers: alone, a span from the anchor with Shift, toggled with Ctrl. */
TableSelection pressRowNumber(const TableSelection& selection, const SheetLayout& layout, int row,
                              const Modifiers& modifiers);
/** Columns from the letters or headers, like the rows. */
TableSelection pressColumnLetter(const TableSelection& selection, const SheetLayout& layout, int column,
                                 const Modifiers& modifiers);
/** The corner cell: every displayed row and visible column. */
TableSelection selectEverything(const TableSelection& selection, const SheetLayout& layout);

/**
 * The rows (or columns) a context menu acts on: all selected ones in ascending order when the clicked one
 * is selected, else the clicked one alone.
 */
QList<int> actionIndices(const std::set<int>& selected, int clicked);
/** Opening a context menu on an unselected row selects it alone (columns and the range cleared). */
TableSelection contextSelectRow(const TableSelection& selection, int row);
TableSelection contextSelectColumn(const TableSelection& selection, int column);

/** A cell's display position (row, column); none when it is not shown. */
std::optional<std::pair<int, int>> displayPosition(const SheetLayout& layout, TableCell cell);

/**
 * The selected range in display coordinates, or the active cell's when there is no range: what the
 * fill handle extends and what is drawn as selected. None when a corner is not shown.
 */
std::optional<DisplayRange> selectedBlock(const SheetLayout& layout, const TableSelection& selection);

/**
 * The edit in progress: "cell:row:column" or "header:column", with the text it had when it began. A new
 * key takes one undo snapshot; going back into the same field does not.
 */
class EditSession {
public:
    /** Starts editing `key`; true when this is a new edit (the caller pushes one undo snapshot). */
    bool begin(const QString& key, const QString& original);
    void end() { m_editing = false; }
    bool isEditing() const { return m_editing; }
    const QString& original() const { return m_original; }

    static QString cellKey(TableCell cell);
    static QString headerKey(int column);

private:
    QString m_key;
    QString m_original;
    bool m_editing = false;
};

/** A column's letters from its index: 0 is A, 25 is Z, 26 is AA (bijective base 26). */
QString columnLetters(int column);

} // namespace kolibra
