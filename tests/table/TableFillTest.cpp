#include "table/FillPlan.h"
#include "table/TableModel.h"

#include <gtest/gtest.h>

using namespace kolibra;

namespace {

TEST(FillPlan, DirectionFollowsTheLongerDistance) {
    const DisplayRange source{2, 3, 1, 2};
    struct Case {
        int row;
        int column;
        std::optional<FillPlan> expected;
    };
    const Case cases[] = {
        {3, 2, std::nullopt},                          // inside the source
        {7, 1, FillPlan{source, {2, 7, 1, 2}, true}},  // below
        {0, 2, FillPlan{source, {0, 3, 1, 2}, true}},  // above
        {4, 3, FillPlan{source, {2, 4, 1, 2}, true}},  // equally far: vertical
        {3, 6, FillPlan{source, {2, 3, 1, 6}, false}}, // right
        {2, 0, FillPlan{source, {2, 3, 0, 2}, false}}, // left
        {5, 9, FillPlan{source, {2, 3, 1, 9}, false}}, // further right than down
    };
    for (const Case& c : cases) {
        EXPECT_EQ(planFill(source, c.row, c.column), c.expected) << c.row << "," << c.column;
    }
}

TableRows column(const TableModel& model, int column) {
    TableRows values;
    for (const TableRow& row : model.document().rows) {
        values.append(TableRow{cellText(row, column).toString()});
    }
    return values;
}

TEST(FillByDragging, RepeatsATwoRowSourceDownAndUp) {
    TableModel model;
    model.commitGrid({"v"}, {{"A"}, {"B"}, {""}, {""}, {""}, {""}, {""}}, false);
    const auto down = planFill({0, 1, 0, 0}, 6, 0);
    ASSERT_TRUE(down);
    model.applyFill(*down);
    EXPECT_EQ(column(model, 0), (TableRows{{"A"}, {"B"}, {"A"}, {"B"}, {"A"}, {"B"}, {"A"}}));
    EXPECT_EQ(model.undoStack().size(), 1);
    EXPECT_TRUE(model.document().dirty);

    model.commitGrid({"v"}, {{"1"}, {"2"}, {"3"}, {"4"}, {"5"}, {"A"}, {"B"}}, false);
    model.applyFill(*planFill({5, 6, 0, 0}, 0, 0));
    // The row just above the source receives the source's last value; nothing is incremented.
    EXPECT_EQ(column(model, 0), (TableRows{{"B"}, {"A"}, {"B"}, {"A"}, {"B"}, {"A"}, {"B"}}));
}

TEST(FillByDragging, WorksInDisplayCoordinatesOverSortedRowsAndVisibleColumns) {
    TableModel model;
    // Stored: k sorts the display as rows 2, 0, 1; column 1 is hidden.
    model.commitGrid({"k", "hidden", "a", "b"},
                     {{"2", "h", "x", ""}, {"3", "h", "", ""}, {"1", "h", "s", "t"}}, false);
    model.sortColumn(0, SortDirection::Asc);
    model.hideColumn(1);
    // Visible columns: k, a, b. Fill down from display row 0, columns a and b, to display row 2.
    model.applyFill(*planFill({0, 0, 1, 2}, 2, 1));
    EXPECT_EQ(model.document().rows,
              (TableRows{{"2", "h", "s", "t"}, {"3", "h", "s", "t"}, {"1", "h", "s", "t"}}));
    // Fill right from display column a of display row 1 (stored row 0) over b: the hidden column stays.
    model.setCellText(0, 2, "new");
    model.applyFill(*planFill({1, 1, 1, 1}, 1, 2));
    EXPECT_EQ(model.document().rows[0], (TableRow{"2", "h", "new", "new"}));
}

TEST(FillByDragging, APlanOutsideTheDisplayedCellsIsIgnored) {
    TableModel model;
    model.commitGrid({"v"}, {{"A"}, {"B"}}, false);
    model.applyFill(*planFill({0, 0, 0, 0}, 5, 0));
    EXPECT_EQ(model.document().rows, (TableRows{{"A"}, {"B"}}));
    EXPECT_TRUE(model.undoStack().isEmpty());
}

} // namespace
