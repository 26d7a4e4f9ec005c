/*
 * Checks the order and the choice of rows that sorting and filtering display, and the list of
 * distinct values a column offers. Results are lists of stored row indexes in display order, so
 * {2, 0, 1} means that stored row 2 is shown first. load gives plain letter headers and
 * sortedColumn reduces a case to one column and one direction. For several keys with many ties,
 * expectedOrder works out the same order independently with a stable sort over tiedRows, and the
 * model has to agree with it, also after cell edits made while the sort is active.
 */
#include "table/TableCollation.h"
#include "table/TableModel.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <numeric>
#include <string>
#include <tuple>
#include <vector>

using namespace kolibra;

namespace {

// A model holding `rows` under headers "A", "B", ...; columns as long as the longest row.
void load(TableModel& model, const TableRows& rows) {
    // Starts at one so that a grid of empty rows still gets a header.
    qsizetype columns = 1;
    for (const TableRow& row : rows) {
        columns = std::max(columns, row.size());
    }
    QStringList headers;
    for (qsizetype c = 0; c < columns; ++c) {
        headers.append(QString(QChar(char16_t(u'A' + c))));
    }
    model.commitGrid(headers, rows, false);
}

QList<int> sortedColumn(const QStringList& values, SortDirection direction) {
    TableModel model;
    TableRows rows;
    for (const QString& value : values) {
        // Each value becomes a row of its own, so an index in the result is also the position of
        // the value in the argument.
        rows.append({value});
    }
    load(model, rows);
    model.sortColumn(0, direction);
    return model.displayedRowOrder();
}

TEST(TableSort, NumbersByValueCaseAndAccentsIgnoredEmptyFirstTiesInStoredOrder) {
    const QStringList values{"10", "9", "abc", "Abc", ""};
    // Empty text first, then 9 before 10 by value, then the two spellings of abc, which tie and
    // stay in stored order 2, 3.
    EXPECT_EQ(sortedColumn(values, SortDirection::Asc), (QList<int>{4, 1, 0, 2, 3}));
    // Descending reverses the comparison only: equal texts still keep their stored order.
    EXPECT_EQ(sortedColumn(values, SortDirection::Desc), (QList<int>{2, 3, 0, 1, 4}));
    // Accents and case do not separate these words: eau, école, Écureuil, ezz, Zèbre. Digits
    // inside text count as a number, so a2 comes before a10.
    EXPECT_EQ(sortedColumn({"Écureuil", "eau", "ezz", "école", "Zèbre", "a10", "a2"}, SortDirection::Asc),
              (QList<int>{6, 5, 1, 3, 0, 2, 4}));
    // Text that the collation ignores entirely still comes after empty text.
    EXPECT_EQ(sortedColumn({u"\u0001"_qs, ""}, SortDirection::Asc), (QList<int>{1, 0}));
}

TEST(TableSort, WholeDecimalNumbersSortByTheirValueTextKeepsTheCollation) {
    // Digit runs alone would give 0.125, 0.85, 0.9 as 125 > 85 > 9 in reverse: a decimal is a value.
    const struct {
        const char* what;
        QStringList values;
        QList<int> ascending;
    } cases[] = {
        {"point and comma", {"0.9", "0.85", "0,9", "0.125", "1"}, {3, 1, 0, 2, 4}},
        {"signs", {"+2", "-0.5", "-3", "0", "-0"}, {2, 1, 3, 4, 0}},
        {"numbers before text, empty first", {"abc", "10", "", "9.5", "10a"}, {2, 3, 1, 4, 0}},
        {"not whole numbers stay text", {"1.2.3", "0.5 ", "1e3", "2.", "5"}, {4, 1, 0, 2, 3}},
        // More digits than a double holds exactly: left to the collation, which keeps every digit.
        {"long digit runs", {"12345678901234567", "12345678901234566"}, {1, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sortedColumn(c.values, SortDirection::Asc), c.ascending) << c.what;
    }
}

TEST(TableSort, KeysKeepTheirPriorityWhenTheirDirectionChanges) {
    TableModel model;
    load(model, {{"x", "2"}, {"y", "1"}, {"x", "1"}, {"y", "2"}});
    model.sortColumn(1, SortDirection::Asc);
    model.sortColumn(0, SortDirection::Desc);
    // Sorting by a column that is already a key changes its direction in place; it does not move
    // behind column 0.
    model.sortColumn(1, SortDirection::Desc);
    EXPECT_EQ(model.view().sort, (QList<SortKey>{{1, SortDirection::Desc}, {0, SortDirection::Desc}}));
    EXPECT_EQ(model.headerIndicator(1), u"↓¹"_qs);
    EXPECT_EQ(model.headerIndicator(0), u"↓²"_qs);
    // The 2s come first: rows 0 (x) and 3 (y), which the second key, descending, turns into 3, 0.
    // The 1s follow as 1 (y), 2 (x).
    EXPECT_EQ(model.displayedRowOrder(), (QList<int>{3, 0, 1, 2}));

    model.clearColumnSort(1);
    EXPECT_EQ(model.view().sort, (QList<SortKey>{{0, SortDirection::Desc}}));
    // The remaining key moves up to first rank, and a single key still shows its rank. A column
    // without a key shows the plain menu arrow.
    EXPECT_EQ(model.headerIndicator(0), u"↓¹"_qs);
    EXPECT_EQ(model.headerIndicator(1), u"▾"_qs);
    EXPECT_EQ(model.displayedRowOrder(), (QList<int>{1, 3, 0, 2}));
}

TEST(TableSort, AnEditedCellIsSortedByItsNewText) {
    TableModel model;
    load(model, {{"b"}, {"c"}, {"d"}});
    model.sortColumn(0, SortDirection::Asc);
    ASSERT_EQ(model.displayedRowOrder(), (QList<int>{0, 1, 2}));
    model.setCellText(2, 0, "a");
    // The order has to be worked out again from the new text: "a" in row 2 now comes before "b"
    // and "c".
    EXPECT_EQ(model.displayedRowOrder(), (QList<int>{2, 0, 1}));
    model.insertRow(0);
    // The insertion shifts the stored rows by one, so the former 2, 0, 1 reads 3, 1, 2, with the
    // new empty row 0 in front.
    EXPECT_EQ(model.displayedRowOrder(), (QList<int>{0, 3, 1, 2}));
}

// Three columns of few distinct texts, some equal under the collation only ("Abc", "abc"), and short
// rows whose missing cells read as empty: many ties on every key.
TableRows tiedRows() {
    const QStringList texts{"", "abc", "Abc", "b", "10", "9", "0,5", u"é"_qs, "e"};
    TableRows rows;
    for (int row = 0; row < 60; ++row) {
        // The multipliers scatter the texts over the rows. 7 shares no factor with the 9 texts, so
        // each of them turns up at least six times in column 0 over 60 rows, while column 1 cycles
        // through the first four only. Row 1, for example, gets texts[7] and texts[2], "é" and
        // "Abc".
        QStringList cells{texts[(row * 7) % texts.size()], texts[(row * 5 + 1) % 4]};
        // Every third row has no third cell, so 20 rows tie as empty on column 2.
        if (row % 3 != 0) {
            cells.append(texts[(row * 11 + 2) % texts.size()]);
        }
        rows.append(cells);
    }
    return rows;
}

// The defining order: a stable sort of the stored rows comparing each key's collation key in turn.
QList<int> expectedOrder(const TableRows& rows, const QList<SortKey>& sort) {
    TableCollation collation;
    // One list of keys for each sort key, indexed by stored row. The strings start empty because
    // appendSortKey adds to what is there.
    std::vector<std::vector<std::string>> keys(sort.size(), std::vector<std::string>(rows.size()));
    for (qsizetype k = 0; k < sort.size(); ++k) {
        for (qsizetype row = 0; row < rows.size(); ++row) {
            collation.appendSortKey(cellText(rows[row], sort[k].column), keys[k][std::size_t(row)]);
        }
    }
    QList<int> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        for (qsizetype k = 0; k < sort.size(); ++k) {
            const int comparison = keys[k][std::size_t(a)].compare(keys[k][std::size_t(b)]);
            if (comparison != 0) {
                // Descending swaps the test, not the result list. Reversing the sorted list would
                // also reverse the ties.
                return sort[k].direction == SortDirection::Desc ? comparison > 0 : comparison < 0;
            }
        }
        // Rows equal on all keys compare as not less in both directions, which leaves them to the
        // stable sort in stored order.
        return false;
    });
    return order;
}

TEST(TableSort, SeveralKeysWithTiesGiveTheStableSortByEveryKeyAlsoAfterEdits) {
    TableModel model;
    TableRows rows = tiedRows();
    load(model, rows);
    const auto asc = SortDirection::Asc;
    const auto desc = SortDirection::Desc;
    const QList<QList<SortKey>> sorts{{{0, asc}},
                                      {{1, desc}},
                                      {{1, asc}, {0, desc}},
                                      {{2, desc}, {1, asc}, {0, asc}},
                                      {{0, desc}, {2, desc}}};
    for (const QList<SortKey>& sort : sorts) {
        for (const int column : {0, 1, 2}) {
            // A key that is still present would keep its old rank when sorted again, so all three
            // columns are cleared before the next list is built up.
            model.clearColumnSort(column);
        }
        for (const SortKey& key : sort) {
            model.sortColumn(key.column, key.direction);
        }
        ASSERT_EQ(model.view().sort, sort);
        EXPECT_EQ(model.displayedRowOrder(), expectedOrder(rows, sort));
        // Edits with the sort active: a text made equal to another, a new one, one of a missing cell.
        for (const auto& [row, column, text] : {std::tuple{3, 0, "b"}, {10, 1, "zz"}, {3, 2, "Abc"}}) {
            model.setCellText(row, column, QString::fromUtf8(text));
            // Copied back from the model, not edited by hand, so that the expected rows follow how
            // the store keeps them. The edits stay in place for the sorts that follow.
            rows[row] = model.document().rows[row];
            EXPECT_EQ(model.displayedRowOrder(), expectedOrder(rows, sort)) << row << " " << column;
        }
    }
}

TEST(TableValues, DistinctTextsInFullSensitivityOrder) {
    TableModel model;
    // The last row has no cell at all: it counts as empty text.
    load(model, {{"Abc"}, {"10"}, {"abc"}, {"é"}, {"9"}, {"e"}, {"10"}, {"f"}, {}});
    // "10" is listed once, but "abc" and "Abc" are separate values although they tie when sorting.
    // Their order does not come from the rows either: "abc" is first here and was stored later.
    EXPECT_EQ(model.columnValues(0), (QStringList{"", "9", "10", "abc", "Abc", "e", "é", "f"}));
}

TEST(TableValues, DecimalNumbersAreListedByTheirValue) {
    TableModel model;
    load(model, {{"0.9"}, {"0.85"}, {"0,9"}, {"high"}, {"0.125"}});
    // "0,9" and "0.9" are equal in value but remain two entries, since a filter works on the text.
    EXPECT_EQ(model.columnValues(0), (QStringList{"0.125", "0.85", "0,9", "0.9", "high"}));
}

TEST(TableValues, FollowEditsOfCellsAndFiltersTestTheNewTexts) {
    TableModel model;
    load(model, {{"a"}, {"b"}, {"a"}});
    EXPECT_EQ(model.columnValues(0), (QStringList{"a", "b"}));
    // Unticking "b" leaves a list of allowed texts holding "a" alone. A text that appears later is
    // therefore hidden until it is ticked.
    model.setColumnFilter(0, "b", false);
    EXPECT_EQ(model.displayedRowOrder(), (QList<int>{0, 2}));
    model.setCellText(1, 0, "c"); // no row holds "b" any more; "c" was never allowed
    EXPECT_EQ(model.columnValues(0), (QStringList{"a", "c"}));
    EXPECT_EQ(model.displayedRowOrder(), (QList<int>{0, 2}));
    model.setCellText(0, 0, "c");
    EXPECT_EQ(model.displayedRowOrder(), (QList<int>{2}));
    model.setColumnFilter(0, "c", true);
    EXPECT_EQ(model.displayedRowOrder(), (QList<int>{0, 1, 2}));
}

TEST(TableFilter, UntickingHideAllAndTickingOne) {
    TableModel model;
    load(model, {{"a"}, {"b"}, {"a"}, {""}, {"c"}});
    model.setColumnFilter(0, "a", false);
    EXPECT_EQ(model.displayedRowOrder(), (QList<int>{1, 3, 4}));
    model.hideAllColumnValues(0);
    // The entry remains, with nothing allowed, and such an empty list shows all rows. It is not
    // the same as having no filter: ticking "b" next allows "b" alone.
    EXPECT_TRUE(model.view().filters.at(0).isEmpty());
    EXPECT_EQ(model.displayedRowOrder(), (QList<int>{0, 1, 2, 3, 4}));
    model.setColumnFilter(0, "b", true);
    EXPECT_EQ(model.displayedRowOrder(), (QList<int>{1}));
    model.setColumnFilter(0, "", true);
    EXPECT_EQ(model.displayedRowOrder(), (QList<int>{1, 3}));
    model.showAllModalities(0);
    EXPECT_EQ(model.displayedRowOrder(), (QList<int>{0, 1, 2, 3, 4}));
}

TEST(TableFilter, FiltersOfSeveralColumnsAllApplyAlsoOnHiddenColumns) {
    TableModel model;
    load(model, {{"a", "1"}, {"a", "2"}, {"b", "1"}});
    model.setColumnFilter(0, "b", false);
    model.setColumnFilter(1, "2", false);
    model.hideColumn(1);
    EXPECT_EQ(model.visibleColumns(), (QList<int>{0}));
    // Row 1 fails on the second column and row 2 on the first. Hiding column 1 takes away its
    // display, not its filter.
    EXPECT_EQ(model.displayedRowOrder(), (QList<int>{0}));
    model.toggleColumn(1, true);
    model.hideColumn(0);
    EXPECT_EQ(model.visibleColumns(), (QList<int>{1}));
    model.hideColumn(1);
    EXPECT_TRUE(model.visibleColumns().isEmpty());
}

TEST(TableFilter, SortingAndFilteringNeverTouchStoredRows) {
    TableModel model;
    load(model, {{"b"}, {"a"}, {"c"}});
    const TableRows stored = model.document().rows;
    model.sortColumn(0, SortDirection::Desc);
    model.setColumnFilter(0, "a", false);
    EXPECT_EQ(model.displayedRowOrder(), (QList<int>{2, 0}));
    // Compared with the rows saved before sorting: order and filter are part of the view and leave
    // the document clean.
    EXPECT_EQ(model.document().rows, stored);
    EXPECT_FALSE(model.document().dirty);
}

} // namespace
