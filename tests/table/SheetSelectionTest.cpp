/*
 * Checks the selection rules of the sheet without any widget: plain functions take a selection,
 * the visible rows and columns where needed, and an action, and return the new selection. Cells
 * carry table indices, but moves and spans follow positions among the visible rows and columns, so
 * filtered rows and hidden columns are skipped. Later steps often feed on the selection returned
 * by earlier ones, so their order within a test matters. The edit session and the column letters
 * are checked separately.
 */
#include "table/SheetSelection.h"

#include <gtest/gtest.h>

namespace kolibra {
namespace {

// Rows 0..4 with row 2 filtered out, columns 0..3 with column 1 hidden.
const SheetLayout filtered{{0, 1, 3, 4}, {0, 2, 3}};

// A step changes the position in the visible lists, then maps back to an index. Tab from {1, 3}
// leaves the last column, wraps to column 0 and goes from row position 1 to 2, which is row 3. The
// hidden cell {2, 1} counts as position 0 both ways, so one step each way lands on position 1: row
// 1, column 2.
TEST(SheetNavigation, StepsStopAtEdgesAndTabWraps) {
    const struct {
        const char* what;
        TableCell from;
        int rowStep;
        int columnStep;
        bool wrap;
        TableCell to;
    } cases[] = {
        {"down skips the filtered row", {1, 0}, 1, 0, false, {3, 0}},
        {"right skips the hidden column", {0, 0}, 0, 1, false, {0, 2}},
        {"up stops at the top", {0, 3}, -1, 0, false, {0, 3}},
        {"right stops at the edge", {0, 3}, 0, 1, false, {0, 3}},
        {"Tab from the last column goes to the next row", {1, 3}, 0, 1, true, {3, 0}},
        {"Shift+Tab from the first cell stays on the first row", {0, 0}, 0, -1, true, {0, 3}},
        {"Tab from the last cell stays on the last row", {4, 3}, 0, 1, true, {4, 0}},
        {"Shift+Tab from a row's first column goes to the previous row", {3, 0}, 0, -1, true, {1, 3}},
        {"a hidden active cell counts as position 0", {2, 1}, 1, 1, false, {1, 2}},
        {"Enter on the last row keeps the row", {4, 2}, 1, 0, false, {4, 2}},
    };
    for (const auto& c : cases) {
        TableSelection selection;
        selection.active = c.from;
        // A selected row is added so that the comparison with soleCell() also proves that a move
        // clears it.
        selection.rows = {1};
        const auto moved = moveActiveCell(selection, filtered, c.rowStep, c.columnStep, c.wrap);
        ASSERT_TRUE(moved) << c.what;
        EXPECT_EQ(*moved, soleCell(c.to)) << c.what;
    }
    // Without a visible row there is no cell to move to, so the result is empty.
    EXPECT_FALSE(moveActiveCell({}, {{}, {0}}, 1, 0, false));
}

TEST(SheetPointer, ASecondClickOnTheSoleCellEditsADoubleClickAtOnce) {
    const TableCell cell{3, 2};
    // First press: selects the cell, starts a drag, nothing to edit yet.
    const CellPress first = pressCell(TableSelection{}, std::nullopt, cell, false);
    EXPECT_EQ(first.selection, soleCell(cell));
    EXPECT_FALSE(first.clickToEdit);
    EXPECT_EQ(first.dragAnchor, cell);
    // Second press on it: remembered, the selection unchanged, no drag.
    const CellPress second = pressCell(first.selection, first.clickToEdit, cell, false);
    EXPECT_EQ(second.clickToEdit, cell);
    EXPECT_EQ(second.selection, first.selection);
    EXPECT_FALSE(second.dragAnchor);
    // Shift extends from the range's start instead.
    const CellPress extended = pressCell(first.selection, std::nullopt, {5, 3}, true);
    // The range starts at the cell that was active, {3, 2}, and the pressed cell becomes both its
    // end and the active one.
    EXPECT_EQ(extended.selection.range, std::pair(cell, TableCell{5, 3}));
    EXPECT_EQ(extended.selection.active, (TableCell{5, 3}));
    EXPECT_FALSE(extended.clickToEdit);
    // A press on a cell of a selected row is not a sole selection.
    TableSelection rows = soleCell(cell);
    rows.rows = {3};
    EXPECT_FALSE(pressCell(rows, std::nullopt, cell, false).clickToEdit);
}

TEST(SheetPointer, RowsAndColumnsFromTheirHeaders) {
    TableSelection selection = soleCell({0, 2});
    // A plain press replaces the selection and moves the active cell to that row, keeping its
    // column 2.
    selection = pressRowNumber(selection, filtered, 1, {});
    EXPECT_EQ(selection.rows, (std::set<int>{1}));
    EXPECT_EQ(selection.active, (TableCell{1, 2}));
    EXPECT_FALSE(selection.range);
    // The first flag extends from the row given last: from 1 to 4 the visible rows are 1, 3 and 4,
    // and filtered row 2 stays out.
    selection = pressRowNumber(selection, filtered, 4, {true, false, 1});
    EXPECT_EQ(selection.rows, (std::set<int>{1, 3, 4})) << "the span follows the display order";
    // The second flag toggles a single row, so the already selected row 3 leaves the set.
    selection = pressRowNumber(selection, filtered, 3, {false, true, 1});
    EXPECT_EQ(selection.rows, (std::set<int>{1, 4}));
    // Extending from column 0 to 3 skips hidden column 1. Choosing columns also clears the
    // selected rows, whereas selectEverything() below fills both sets.
    selection = pressColumnLetter(selection, filtered, 3, {true, false, 0});
    EXPECT_EQ(selection.columns, (std::set<int>{0, 2, 3}));
    EXPECT_TRUE(selection.rows.empty());
    const TableSelection all = selectEverything(selection, filtered);
    EXPECT_EQ(all.rows, (std::set<int>{0, 1, 3, 4}));
    EXPECT_EQ(all.columns, (std::set<int>{0, 2, 3}));
    EXPECT_EQ(all.active.row, 0);
}

TEST(SheetContextMenu, ActsOnTheSelectionOnlyWhenTheClickedRowBelongsToIt) {
    TableSelection selection;
    selection.rows = {2, 3, 4};
    selection.range = std::pair(TableCell{0, 0}, TableCell{1, 1});
    // Right click on row 5 (index 4 is selected; index 5 is not): row 5 alone.
    const TableSelection outside = contextSelectRow(selection, 5);
    EXPECT_EQ(outside.rows, (std::set<int>{5}));
    EXPECT_FALSE(outside.range);
    EXPECT_EQ(actionIndices(outside.rows, 5), QList<int>{5});
    // Right click on row 3: the three selected rows, ascending.
    const TableSelection inside = contextSelectRow(selection, 3);
    // The selection comes back whole, range included, so a menu action can cover all three rows.
    EXPECT_EQ(inside, selection);
    EXPECT_EQ(actionIndices(inside.rows, 3), (QList<int>{2, 3, 4}));
    EXPECT_EQ(contextSelectColumn(selection, 1).columns, (std::set<int>{1}));
}

TEST(SheetEditing, OneSnapshotPerEditKey) {
    EditSession session;
    EXPECT_TRUE(session.begin(EditSession::cellKey({1, 2}), u"Myotis"_qs));
    // The refused call must not replace the stored text: original() stays "Myotis", the value
    // before the edit, not the half-typed "M".
    EXPECT_FALSE(session.begin(EditSession::cellKey({1, 2}), u"M"_qs)) << "same field again";
    EXPECT_EQ(session.original(), u"Myotis"_qs);
    EXPECT_TRUE(session.begin(EditSession::headerKey(2), u"species"_qs));
    session.end();
    EXPECT_TRUE(session.begin(EditSession::headerKey(2), u"species"_qs)) << "a new edit after the end";
    EXPECT_EQ(EditSession::cellKey({1, 2}), u"cell:1:2"_qs);
}

TEST(SheetLetters, BijectiveBase26) {
    // There is no zero digit, so 26 is AA rather than BA. One letter covers 0 to 25 and two
    // letters the next 26 * 26 = 676 columns, 26 to 701, which makes 702 the first with three.
    const std::pair<int, const char*> cases[] = {{0, "A"},   {25, "Z"},  {26, "AA"},  {27, "AB"},
                                                 {51, "AZ"}, {52, "BA"}, {701, "ZZ"}, {702, "AAA"}};
    for (const auto& [column, letters] : cases) {
        EXPECT_EQ(columnLetters(column), QString::fromLatin1(letters));
    }
}

} // namespace
} // namespace kolibra
