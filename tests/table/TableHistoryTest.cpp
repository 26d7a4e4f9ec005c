/*
 * Checks how the table model steps back through undo snapshots and how an import or a new table
 * replaces its contents. A snapshot covers more than the cells: undoing an import also brings back
 * the path, file name, separator and encoding. Single-cell and header edits take no snapshot
 * themselves, so tests call pushUndo first, while imports, new tables, column changes and clearing
 * a range add their own step. No file is read here; the CSV text is handed to the model directly.
 */
#include "table/TableModel.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace kolibra;

namespace {

// The name is what follows the last slash, so "/data/A.csv" gives "A.csv". Without a slash
// lastIndexOf returns -1 and the whole path is the name.
CsvFile csvFile(const QString& path, const QString& content, TextEncoding encoding = TextEncoding::Utf8) {
    return {path.mid(path.lastIndexOf(u'/') + 1), path, content, encoding};
}

// The order matters: setPendingImport resets the options, so setting them earlier would have no
// effect.
void import(TableModel& model, const CsvFile& file, const CsvImportOptions& options = {}) {
    model.setPendingImport(file);
    model.setImportOptions(options);
    model.applyImport();
}

// The snapshot before edit n holds n - 1. After 26 edits the oldest one, with the empty starting
// cell, has been dropped, so 25 undos lead from 26 back to 1 and not to the empty cell.
TEST(TableUndo, KeepsTheNewest25SnapshotsAndRestoresThemInTurn) {
    TableModel model;
    for (int edit = 1; edit <= 26; ++edit) {
        model.pushUndo();
        model.setCellText(0, 0, QString::number(edit));
    }
    EXPECT_EQ(model.undoStack().size(), 25);
    for (int step = 25; step >= 1; --step) {
        model.undo();
        EXPECT_EQ(model.document().rows[0].cell(0), QString::number(step)) << step;
    }
    EXPECT_TRUE(model.undoStack().isEmpty());
    model.undo(); // nothing left: nothing changes
    EXPECT_EQ(model.document().rows[0].cell(0), u"1"_qs);
}

TEST(TableUndo, SnapshotsAreNotChangedByLaterEdits) {
    TableModel model;
    model.commitGrid({"a"}, {{"before"}, {"kept"}}, false);
    model.pushUndo();
    model.setCellText(0, 0, "after");
    model.setHeaderText(0, "renamed");
    // Adding a column takes its own snapshot, which already contains "after" and "renamed". The
    // first undo therefore removes just the column, and the second restores the original texts.
    model.addColumn();
    model.undo();
    model.undo();
    EXPECT_EQ(model.document().headers, (QStringList{"a"}));
    EXPECT_EQ(model.document().rows, (TableRows{{"before"}, {"kept"}}));
    EXPECT_TRUE(model.document().dirty); // an undo is a change to save
}

// The rows of an imported file share one store of cells, tens of thousands of cells long: changing some
// rows (a cell, a cleared range, a column in and out) changes those and nothing else, and each undo step
// gives back the cells it saw.
TEST(TableUndo, EditsOfAnImportedTableChangeOnlyTheirRows) {
    // With column 3 empty, a row has six texts, 72,000 in the whole table.
    constexpr int rows = 12'000;
    constexpr int columns = 7;
    QString text = u"h0;h1;h2;h3;h4;h5;h6"_qs;
    // A plain model of the table, changed by hand alongside the real one. Comparing against it
    // after the edits shows both that the right cells changed and that the others did not.
    QList<QStringList> expected;
    for (int row = 0; row < rows; ++row) {
        QStringList cells;
        for (int column = 0; column < columns; ++column) {
            // Doubled quotes make some cells be put together apart from the text; empty ones are not stored.
            cells.append(column == 3 ? QString()
                                     : u"r%1c%2"_qs.arg(row).arg(column) + (row % 5 ? QString() : u"\""_qs));
        }
        expected.append(cells);
        text += u"\n"_qs;
        for (int column = 0; column < columns; ++column) {
            QString cell = cells[column];
            // A cell of every fifth row ends in a quote, for example r5c0", and must be written as
            // "r5c0""". The replace changes the local copy, so the expected cells keep their
            // single quote.
            text += (column ? u";"_qs : QString()) +
                    (cell.contains(u'"') ? u"\""_qs + cell.replace(u"\""_qs, u"\"\""_qs) + u"\""_qs : cell);
        }
    }
    const auto shown = [](const TableModel& model) {
        QList<QStringList> cells;
        for (const TableRow& row : model.document().rows) {
            QStringList list = row.cells();
            // Rows may store fewer cells than there are columns, so they are filled up before
            // comparing.
            list.resize(model.document().headers.size());
            cells.append(list);
        }
        return cells;
    };
    TableModel model;
    import(model, csvFile(u"/d/big.csv"_qs, text));
    ASSERT_EQ(shown(model), expected);
    const QList<QStringList> imported = expected;

    model.pushUndo();
    model.setCellText(9'500, 6, u"changed"_qs);
    expected[9'500][6] = u"changed"_qs;
    // The range includes both ends, rows 10 to 11,000 of the first two columns, as the loop below
    // repeats. It also takes in row 9,500, whose edit in column 6 must survive.
    model.setSelection({{10, 0}, std::pair{TableCell{10, 0}, TableCell{11'000, 1}}, {}, {}});
    model.clearSelectedCells();
    for (int row = 10; row <= 11'000; ++row) {
        expected[row][0].clear();
        expected[row][1].clear();
    }
    const QList<QStringList> edited = expected;
    model.insertColumn(2);
    for (QStringList& cells : expected) {
        cells.insert(2, QString());
    }
    EXPECT_EQ(shown(model), expected);
    // Both indexes refer to the columns as they are before deletion. The expected rows remove 5
    // before 0, because removing 0 first would shift the other column to 4.
    model.deleteColumns({0, 5});
    for (QStringList& cells : expected) {
        cells.removeAt(5);
        cells.removeAt(0);
    }
    EXPECT_EQ(shown(model), expected);

    // The steps come off in reverse: the deletion and the insertion here, then the cleared range
    // and the cell edit.
    model.undo();
    model.undo();
    EXPECT_EQ(shown(model), edited);
    model.undo();
    model.undo();
    EXPECT_EQ(shown(model), imported);
}

// Each import requests a scan, and so does the undo that returns to a table with a file, because
// the matches on show belong to the other table's rows. The counts of 2 and then 3 follow from
// that.
TEST(TableUndo, UndoingAnImportGivesBackThePreviousFileWithItsRows) {
    TableModel model;
    QSignalSpy scans(&model, &TableModel::scanRequested);
    import(model, csvFile("/data/A.csv", u"n,espèce\r\n1,Sérotine"_qs, TextEncoding::Windows1252),
           {u',', u'"', true});
    EXPECT_EQ(model.statusKey(), u"table.status.readAsWindows1252"_qs);
    // No pushUndo here: the snapshot taken by the second import already holds this edit, and the
    // first undo gives it back.
    model.setCellText(0, 1, "Noctule");
    import(model, csvFile("/data/B.csv", u"x;y\n1;2"_qs));
    EXPECT_EQ(model.document().path, u"/data/B.csv"_qs);
    EXPECT_FALSE(model.document().dirty);
    EXPECT_TRUE(model.statusKey().isEmpty());
    EXPECT_EQ(scans.size(), 2);

    model.undo(); // back to A as edited
    EXPECT_EQ(model.document().rows, (TableRows{{"1", "Noctule"}}));
    EXPECT_EQ(model.document().path, u"/data/A.csv"_qs);
    EXPECT_EQ(model.document().fileName, u"A.csv"_qs);
    EXPECT_EQ(model.document().separator, u',');
    EXPECT_EQ(model.document().encoding, TextEncoding::Windows1252);
    // Although A was just imported and never saved, it comes back with an edit and must count as
    // unsaved.
    EXPECT_TRUE(model.document().dirty);
    EXPECT_EQ(scans.size(), 3);

    model.undo(); // the window's first table, which belongs to no file
    EXPECT_EQ(model.document().headers, (QStringList{"Column 1"}));
    EXPECT_EQ(model.document().path, std::nullopt);
    EXPECT_EQ(model.document().fileName, u"Kolibra_table.csv"_qs);
    EXPECT_EQ(model.document().separator, u';');
    EXPECT_EQ(model.document().encoding, TextEncoding::Utf8);
}

// Sort, filter, hidden columns, selection and overlays refer to the old table's columns and rows,
// so they must not outlive it. Column widths do carry over: column 0 keeps its 90, and column 1,
// whose width was never set, has 160.
TEST(TableImport, ReplacesTheTableAndResetsItsView) {
    TableModel model;
    model.commitGrid({"a", "b", "c"}, {{"1", "2", "3"}}, true);
    model.setColumnWidth(0, 90);
    model.sortColumn(1, SortDirection::Asc);
    model.hideColumn(2);
    model.hideAllColumnValues(0);
    model.setSelection({{0, 2}, std::nullopt, {0}, {1}});
    model.setOverlays({1, false, true});

    model.setPendingImport(csvFile("/d/t.csv", u"'a|b'|c\n1"_qs));
    EXPECT_EQ(model.importOptions(), CsvImportOptions());
    model.setImportOptions({u'|', u'\'', true});
    // The preview reads the pending text with the current options and leaves the document alone
    // until applyImport.
    const TableGrid preview = model.importPreview();
    EXPECT_EQ(preview.headers, (QStringList{"a|b", "c"}));
    EXPECT_EQ(preview.rows, (TableRows{{"1", ""}}));
    model.applyImport();

    EXPECT_EQ(model.pendingImport(), std::nullopt);
    EXPECT_EQ(model.document().headers, (QStringList{"a|b", "c"}));
    EXPECT_EQ(model.document().separator, u'|');
    EXPECT_EQ(model.document().fileName, u"t.csv"_qs);
    EXPECT_FALSE(model.document().dirty);
    EXPECT_EQ(model.view().columnWidths, (QList<int>{90, 160}));
    EXPECT_TRUE(model.view().sort.isEmpty());
    EXPECT_TRUE(model.view().filters.empty());
    EXPECT_TRUE(model.view().hiddenColumns.empty());
    EXPECT_EQ(model.selection(), TableSelection());
    EXPECT_EQ(model.overlays(), TableOverlays());
    // The sorting, hiding and selecting above added no steps, so the import's own is the single
    // one.
    EXPECT_EQ(model.undoStack().size(), 1);
}

// The text has eight data rows and the preview stops at the sixth, whose second cell is missing in
// the text and reads as empty.
TEST(TableImport, PreviewShowsSixRowsOfOneCellPerHeader) {
    TableModel model;
    model.setPendingImport(csvFile("/d/t.csv", u"h1;h2\n1\n2\n3\n4\n5\n6\n7\n8"_qs));
    const TableGrid preview = model.importPreview();
    ASSERT_EQ(preview.rows.size(), 6);
    EXPECT_EQ(preview.rows.back(), (TableRow{"6", ""}));
    model.cancelImport();
    EXPECT_EQ(model.importPreview(), TableGrid());
    const TableRows before = model.document().rows;
    model.applyImport(); // nothing pending
    EXPECT_EQ(model.document().rows, before);
    EXPECT_TRUE(model.undoStack().isEmpty());
}

TEST(TableNew, StartsAFreshTableThatCanBeUndone) {
    TableModel model(Language::Fr);
    // The spy is in place before the import, so the single signal counted below covers the import
    // and createNew together.
    QSignalSpy cleared(&model, &TableModel::fileMatchesCleared);
    import(model, csvFile("/d/t.csv", u"a|b\n1|2"_qs), {u'|', u'"', true});
    model.sortColumn(0, SortDirection::Asc);
    model.createNew();
    EXPECT_EQ(model.document().headers, (QStringList{"Colonne 1"}));
    EXPECT_EQ(model.document().rows, (TableRows{{""}}));
    EXPECT_EQ(model.document().path, std::nullopt);
    EXPECT_EQ(model.document().fileName, u"Kolibra_table.csv"_qs);
    EXPECT_EQ(model.document().separator, u'|'); // kept from the last import
    EXPECT_TRUE(model.document().dirty);
    EXPECT_TRUE(model.view().sort.isEmpty());
    EXPECT_EQ(model.statusKey(), u"table.status.new"_qs);
    EXPECT_EQ(cleared.size(), 1);
    // The snapshot from createNew brings back the imported rows together with their path.
    model.undo();
    EXPECT_EQ(model.document().rows, (TableRows{{"1", "2"}}));
    EXPECT_EQ(model.document().path, u"/d/t.csv"_qs);
}

} // namespace
