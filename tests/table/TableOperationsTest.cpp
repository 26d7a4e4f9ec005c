/*
 * Checks how operations on rows, columns and cells change the stored grid, and what has to move or
 * reset with it: selection, column widths, sort keys, filters, hidden columns, the undo stack and
 * the dirty flag. Apart from the language test, each test fills a fresh model through load, calls
 * operations with stored indexes, then compares the grid through shownRows or the view state.
 * Order counts inside a test: undo and signal counts add up from one operation to the next, and a
 * spy attached after load does not see what loading emits.
 */
#include "table/TableModel.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace kolibra;

namespace {

void load(TableModel& model, const QStringList& headers, const TableRows& rows) {
    // The false leaves the document clean and pushes no undo snapshot, so the counts and dirty
    // checks in the tests start from zero after loading.
    model.commitGrid(headers, rows, false);
}

// The rows as the sheet shows them: one text per column. Stored rows hold no trailing empty cells.
TableRows shownRows(const TableModel& model) {
    TableRows rows = model.document().rows;
    for (TableRow& row : rows) {
        if (row.size() < model.document().headers.size()) {
            // A short row is padded with empty cells up to the header count: {"1"} under three
            // headers compares as {"1", "", ""}. Expected grids can then be written in full,
            // however many trailing cells the store dropped.
            row.edit([&model](QStringList& cells) { cells.resize(model.document().headers.size()); });
        }
    }
    return rows;
}

TEST(TableRows, AddInsertDuplicateDelete) {
    TableModel model;
    load(model, {"a", "b"}, {{"1", "x"}, {"2", "y"}, {"3", "z"}});
    model.addRow();
    model.insertRow(0);
    // The second argument asks for the place after the given row. Row 1 is "1" by now, because the
    // insertion at 0 pushed it down, so the new row lands at index 2.
    model.insertRow(1, true);
    EXPECT_EQ(shownRows(model),
              (TableRows{{"", ""}, {"1", "x"}, {"", ""}, {"2", "y"}, {"3", "z"}, {"", ""}}));
    EXPECT_EQ(model.undoStack().size(), 3);
    EXPECT_TRUE(model.document().dirty);

    model.setSelection({{4, 1}, std::nullopt, {1, 3}, {}});
    // The list is unsorted, repeats 3 and holds two indexes outside the six rows. Rows 1 and 3 are
    // each doubled once, giving eight rows, and both indexes mean the grid before the call: the
    // copy of row 1 does not shift what 3 refers to.
    model.duplicateRows({3, 1, 3, 99, -1});
    EXPECT_EQ(shownRows(model),
              (TableRows{
                  {"", ""}, {"1", "x"}, {"1", "x"}, {"", ""}, {"2", "y"}, {"2", "y"}, {"3", "z"}, {"", ""}}));
    EXPECT_TRUE(model.selection().rows.empty());

    model.setSelection({{6, 1}, std::nullopt, {0}, {}});
    // Indexes again refer to the grid before the call. Removing them one by one in ascending order
    // without adjusting would take the wrong rows after the first.
    model.deleteRows({6, 2, 0});
    EXPECT_EQ(shownRows(model), (TableRows{{"1", "x"}, {"", ""}, {"2", "y"}, {"2", "y"}, {"", ""}}));
    EXPECT_TRUE(model.selection().rows.empty());
    EXPECT_EQ(model.selection().active, (TableCell{0, 1})); // min of the deleted rows, same column
}

TEST(TableRows, DeletingEveryRowKeepsOneEmptyRowAndTheActiveCellInside) {
    TableModel model;
    load(model, {"a", "b", "c"}, {{"1"}, {"2"}});
    // A table keeps at least one row, so deleting both leaves a single empty one, as wide as the
    // three headers.
    model.deleteRows({1, 0});
    EXPECT_EQ(shownRows(model), (TableRows{{"", "", ""}}));
    EXPECT_EQ(model.selection().active.row, 0);
    load(model, {"a"}, {{"1"}, {"2"}, {"3"}});
    // The smallest deleted index, 2, would be the new active row, but only rows 0 and 1 remain, so
    // it is pulled back to 1.
    model.deleteRows({2});
    EXPECT_EQ(model.selection().active.row, 1); // limited to the last remaining row
}

TEST(TableOperations, NoExistingIndexDoesNothingAndPushesNoSnapshot) {
    TableModel model;
    load(model, {"a"}, {{"1"}});
    // Attached after load, so that the change count covers only the calls below.
    QSignalSpy changes(&model, &TableModel::changed);
    model.duplicateRows({5});
    model.deleteRows({-1, 1});
    // The table has one row and one column, so index 1 is already one past the end: insertion
    // needs an existing neighbour and does not append.
    model.insertRow(1);
    model.insertColumn(-1, true);
    model.duplicateColumns({1});
    model.deleteColumns({});
    model.clearSelectedCells(); // the active cell (0, 0) holds "1", so this one acts
    EXPECT_EQ(model.undoStack().size(), 1);
    EXPECT_EQ(changes.size(), 1);
    model.clearSelectedCells(); // now empty: no snapshot
    EXPECT_EQ(model.undoStack().size(), 1);
}

TEST(TableColumns, AddInsertAndDuplicateNameTheirColumns) {
    TableModel model(Language::Fr);
    load(model, {"", "b"}, {{"1", "x"}, {"2"}});
    model.setColumnWidth(0, 40); // limited to 72
    model.setColumnWidth(1, 300);
    model.addColumn();
    // The number in a default name is the column count after the addition, not the position: the
    // third column is "Colonne 3", and the one inserted at index 1 below becomes "Colonne 4".
    EXPECT_EQ(model.document().headers, (QStringList{"", "b", "Colonne 3"}));
    model.sortColumn(1, SortDirection::Asc);
    model.hideColumn(2);
    model.insertColumn(1);
    EXPECT_EQ(model.document().headers, (QStringList{"", "Colonne 4", "b", "Colonne 3"}));
    EXPECT_EQ(shownRows(model), (TableRows{{"1", "", "x", ""}, {"2", "", "", ""}}));
    // Widths move with their columns: 300 goes from index 1 to 2 with "b", and the new column
    // takes the default of 160.
    EXPECT_EQ(model.view().columnWidths, (QList<int>{72, 160, 300, 160}));
    EXPECT_TRUE(model.view().sort.isEmpty()); // insertion resets the view state
    EXPECT_TRUE(model.view().hiddenColumns.empty());

    // Column 2 is "b" in the grid before the call. Each copy sits right after its source and takes
    // its cells, its width and its header with the suffix, so an empty header becomes " copie"
    // with the leading space.
    model.duplicateColumns({0, 2});
    EXPECT_EQ(model.document().headers,
              (QStringList{"", " copie", "Colonne 4", "b", "b copie", "Colonne 3"}));
    EXPECT_EQ(shownRows(model), (TableRows{{"1", "1", "", "x", "x", ""}, {"2", "2", "", "", "", ""}}));
    EXPECT_EQ(model.view().columnWidths, (QList<int>{72, 72, 160, 300, 300, 160}));
}

TEST(TableColumns, DuplicatingKeepsFiltersSortAndHiddenFlagsOnTheirData) {
    TableModel model;
    load(model, {"a", "b", "c"}, {{"1", "x", "p"}, {"2", "y", "q"}});
    model.sortColumn(2, SortDirection::Desc);
    model.setColumnFilter(1, "y", false);
    model.hideColumn(1);
    model.setOverlays({1, true, false});
    model.duplicateColumns({0});
    // The copy of column 0 is put at index 1, so everything stored by column index from 1 upwards
    // has to grow by one: sort key 2 becomes 3, filter and hidden flag 1 become 2. The overlays
    // are reset instead of shifted.
    EXPECT_EQ(model.view().sort, (QList<SortKey>{{3, SortDirection::Desc}}));
    EXPECT_EQ(model.view().filters.count(2), 1u);
    EXPECT_EQ(model.view().hiddenColumns, (std::set<int>{2}));
    EXPECT_EQ(model.overlays(), TableOverlays());
    EXPECT_EQ(model.displayedRowOrder(), (QList<int>{0}));
}

TEST(TableColumns, DeletingMovesSortFilterAndHiddenStateWithTheirColumns) {
    TableModel model;
    QSignalSpy scans(&model, &TableModel::scanRequested);
    load(model, {"a", "b", "c"}, {{"1", "p", "z"}, {"2", "q", "y"}, {"3", "r", "x"}, {"4", "s", "y"}});
    model.sortColumn(2, SortDirection::Asc);
    model.setColumnFilter(2, "z", false);
    model.hideColumn(0);
    model.setSelection({{1, 2}, std::nullopt, {}, {0, 2}});
    const QList<int> before = model.displayedRowOrder();
    // The filter drops row 0 ("z"). Ascending by the last column gives "x" (row 2), then the two
    // "y" rows 1 and 3 in stored order.
    ASSERT_EQ(before, (QList<int>{2, 1, 3}));

    model.deleteColumns({0});
    EXPECT_EQ(model.document().headers, (QStringList{"b", "c"}));
    EXPECT_EQ(model.view().sort, (QList<SortKey>{{1, SortDirection::Asc}}));
    ASSERT_EQ(model.view().filters.size(), 1u);
    EXPECT_EQ(model.view().filters.count(1), 1u);
    EXPECT_TRUE(model.view().hiddenColumns.empty()); // the hidden column was the deleted one
    // An unchanged display order shows that the sort key and the filter still read the same data
    // after moving from index 2 to 1.
    EXPECT_EQ(model.displayedRowOrder(), before);
    EXPECT_TRUE(model.selection().columns.empty());
    // The active cell keeps its row and goes to the smallest deleted column index, as it does with
    // rows.
    EXPECT_EQ(model.selection().active, (TableCell{1, 0}));
    EXPECT_EQ(scans.size(), 1);
}

TEST(TableColumns, DeletingTheOnlyColumnLeavesOneDefaultColumn) {
    TableModel model;
    load(model, {"species"}, {{"a"}, {"b"}});
    model.sortColumn(0, SortDirection::Asc);
    model.hideAllColumnValues(0);
    model.setColumnWidth(0, 400);
    model.deleteColumns({0});
    EXPECT_EQ(model.document().headers, (QStringList{"Column 1"}));
    EXPECT_EQ(shownRows(model), (TableRows{{""}, {""}}));
    // The column left over is a new one, not the old one emptied: the width of 400, the sort and
    // the filter do not carry over to it, while the row count stays at two.
    EXPECT_EQ(model.view().columnWidths, (QList<int>{160}));
    EXPECT_TRUE(model.view().sort.isEmpty());
    EXPECT_TRUE(model.view().filters.empty());
}

TEST(TableGridCommit, WidthsFollowByPositionAndStateOfVanishedColumnsIsDropped) {
    TableModel model;
    load(model, {"a", "b"}, {{"1", "2"}});
    model.setColumnWidth(1, 250);
    model.commitGrid({"a", "b", "c"}, {{"1", "2", "3"}});
    EXPECT_EQ(model.view().columnWidths, (QList<int>{160, 250, 160}));
    EXPECT_TRUE(model.document().dirty);
    model.setColumnFilter(2, "3", false);
    model.sortColumn(1, SortDirection::Desc);
    model.commitGrid({"a"}, {{"1"}}, false);
    EXPECT_EQ(model.view().columnWidths, (QList<int>{160}));
    // A filter left on a column that is gone would hide every row with nothing to untick.
    EXPECT_TRUE(model.view().filters.empty());
    EXPECT_TRUE(model.view().sort.isEmpty());
    EXPECT_EQ(model.displayedRowOrder(), (QList<int>{0}));
    EXPECT_FALSE(model.document().dirty);
}

TEST(TableCells, ClearingTakesTheRangeInDisplayOrder) {
    TableModel model;
    QSignalSpy scans(&model, &TableModel::scanRequested);
    load(model, {"file", "n", "hidden"}, {{"c.wav", "3", "h"}, {"a.wav", "1", "h"}, {"b.wav", "", "h"}});
    model.sortColumn(0, SortDirection::Asc); // display: a (1), b (2), c (0)
    model.hideColumn(2);
    model.setMatchingColumn(1);
    // From a.wav's number to b.wav's number: rows 1 and 2 of the store, column 1 only.
    model.setSelection({{1, 1}, std::pair{TableCell{1, 1}, TableCell{2, 1}}, {}, {}});
    model.clearSelectedCells();
    // Both cells were in the range, but the one of b.wav was already empty; a single change is
    // enough for the scan, since column 1 is the matching column here.
    EXPECT_EQ(shownRows(model), (TableRows{{"c.wav", "3", "h"}, {"a.wav", "", "h"}, {"b.wav", "", "h"}}));
    EXPECT_EQ(scans.size(), 1);
    // A range over the hidden column's neighbours skips the hidden column.
    model.setSelection({{0, 0}, std::pair{TableCell{2, 0}, TableCell{0, 1}}, {}, {}});
    model.setMatchingColumn(std::nullopt);
    model.clearSelectedCells();
    // The corners are stored rows 2 and 0, shown next to each other as b and c. Taken by stored
    // index the range would also hold row 1, so "a.wav" still being there proves that display
    // order is used.
    EXPECT_EQ(shownRows(model), (TableRows{{"", "", "h"}, {"a.wav", "", "h"}, {"", "", "h"}}));
    EXPECT_EQ(scans.size(), 1);
    EXPECT_EQ(model.undoStack().size(), 2);
}

TEST(TableCells, ARangeWhoseCornerIsOutOfSightIsClearedByIndexInterval) {
    TableModel model;
    load(model, {"a", "b", "c"}, {{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}});
    const auto range = [&](TableCell from, TableCell to) {
        model.setSelection({from, std::pair{from, to}, {}, {}});
    };
    // The far corner's column hidden: columns 0 to 2 by index, rows 0 and 1.
    range({0, 0}, {1, 2});
    model.hideColumn(2);
    model.clearSelectedCells();
    // Column 2 has no display position once hidden, so the range falls back to stored indexes and
    // its hidden cells are cleared too.
    EXPECT_EQ(shownRows(model), (TableRows{{"", "", ""}, {"", "", ""}, {"7", "8", "9"}}));
    // A corner row filtered out of a sorted view: stored rows 1 to 2.
    model.toggleColumn(2, true);
    model.commitGrid({"a", "b", "c"}, {{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}}, false);
    model.sortColumn(0, SortDirection::Desc);
    range({2, 1}, {1, 1});
    model.setColumnFilter(0, "4", false);
    model.clearSelectedCells();
    // Row 1 is cleared in column 1 although the filter hides it, because it is itself a corner of
    // the range.
    EXPECT_EQ(shownRows(model), (TableRows{{"1", "2", "3"}, {"4", "", "6"}, {"7", "", "9"}}));
    // One snapshot for each clearing. The grid committed with false between them neither added one
    // nor emptied the stack.
    EXPECT_EQ(model.undoStack().size(), 2);
}

TEST(TableLanguage, OnlyAnUntouchedTableFollowsTheLanguage) {
    TableModel model;
    EXPECT_EQ(model.document().headers, (QStringList{"Column 1"}));
    model.setLanguage(Language::Fr);
    EXPECT_EQ(model.document().headers, (QStringList{"Colonne 1"}));
    model.setCellText(0, 0, "x");
    // The cell is back to its first content, but the dirty flag stays set, and that flag decides
    // whether the default header is translated.
    model.setCellText(0, 0, "");
    model.setLanguage(Language::En);
    EXPECT_EQ(model.document().headers, (QStringList{"Colonne 1"})); // dirty: the user's table now
}

} // namespace
