/*
 * Runs the table's file commands, choosing, importing and saving a CSV file, and checks the model,
 * the status key and what reaches the host. Most tests put a FakeTableFiles between the commands
 * and the disk: its answers are set before a command runs, and its recorded saves are read
 * afterwards. The last test uses the real bridge and host on a scratch file to compare bytes.
 * Results arrive as futures, so the tests run the event loop before looking at the model.
 */
#include "FakeTableFiles.h"
#include "host/CommandBridge.h"
#include "host/HostClient.h"
#include "host/ScriptedDialogProvider.h"
#include "host/UrlLauncher.h"
#include "support/test_paths.h"
#include "table/HostTableFiles.h"
#include "table/TableFileAccess.h"
#include "table/TableFileCommands.h"
#include "table/TableModel.h"

#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

using namespace kolibra;

namespace {

// Waits with the event loop running, so that continuations queued on this thread can finish. If
// the 20 seconds run out, the expectation fails and result() then blocks until a result exists.
template <typename T> T await(QFuture<T> future) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 20000));
    return future.result();
}

using test::FakeTableFiles;

// The view is sorted, filtered and has a hidden column, and none of that may reach the file. The
// display order would be a, m, z, yet the saved rows stay z, a, m with both columns.
TEST(TableSave, WritesStoredOrderEveryColumnAndTheImportSeparator) {
    TableModel model;
    FakeTableFiles files;
    TableFileCommands commands(model, files);
    model.setPendingImport({"t.csv", "C:\\data\\t.csv", u"b|n\nz|1\na|2\n'm'|3"_qs, TextEncoding::Utf8});
    // Options come after setPendingImport, which puts them back to their defaults.
    model.setImportOptions({u'|', u'\'', true});
    model.applyImport();
    model.sortColumn(0, SortDirection::Asc);
    model.setColumnFilter(1, "2", false);
    model.hideColumn(1);
    // Row 0 is the stored row, not the one displayed first. The new text contains the separator,
    // so the writer has to quote it.
    model.setCellText(0, 0, "z|y");

    files.saveAnswer = u"D:\\out\\final.csv"_qs;
    EXPECT_TRUE(await(commands.save(true)));
    ASSERT_EQ(files.saves.size(), 1u);
    EXPECT_EQ(files.saves[0].content, u"b|n\r\n\"z|y\"|1\r\na|2\r\nm|3"_qs);
    // The host is handed the old path, while the document takes the path from the host's answer,
    // checked below.
    EXPECT_EQ(files.saves[0].path, u"C:\\data\\t.csv"_qs);
    EXPECT_TRUE(files.saves[0].saveAs);
    EXPECT_EQ(files.saves[0].encoding, TextEncoding::Utf8);
    EXPECT_EQ(model.document().path, u"D:\\out\\final.csv"_qs);
    EXPECT_EQ(model.document().fileName, u"final.csv"_qs);
    EXPECT_FALSE(model.document().dirty);
    EXPECT_EQ(model.document().separator, u'|');
}

// A failed save must leave the table dirty and keep its name, or unsaved work would look saved.
// Cancelling also keeps the status that createNew set, whereas a real failure replaces it with the
// save error.
TEST(TableSave, CancelledAndFailedSavesChangeNothingButTheStatus) {
    struct Case {
        QString failure;
        QString status;
        bool outOfMemory = false;
    };
    const Case cases[] = {
        {u"dialog-cancelled"_qs, u"table.status.new"_qs},
        {u"No space left on device"_qs, u"error.saveCsv"_qs},
        // Memory running out on the way to the host fails the save, not the program.
        {u"(out of memory)"_qs, u"error.saveCsv"_qs, true},
    };
    for (const Case& c : cases) {
        TableModel model;
        FakeTableFiles files;
        TableFileCommands commands(model, files);
        model.createNew();
        model.setCellText(0, 0, "x");
        files.saveAnswer = Failure{c.failure};
        // The fake records the call and then throws before it reaches saveAnswer, so in that case
        // the failure text serves as a label.
        files.saveRunsOutOfMemory = c.outOfMemory;
        EXPECT_FALSE(await(commands.save(false)));
        EXPECT_EQ(files.saves.at(0).path, std::nullopt);
        EXPECT_TRUE(model.document().dirty);
        EXPECT_EQ(model.document().fileName, u"Kolibra_table.csv"_qs);
        EXPECT_EQ(model.statusKey(), c.status) << c.failure.toStdString();
    }
}

// The edit falls between starting the save and waiting for it. The table takes the saved path but
// must stay dirty, because the save cannot vouch for text typed after it began.
TEST(TableSave, ChangesMadeWhileTheSaveRanStayUnsaved) {
    TableModel model;
    FakeTableFiles files;
    TableFileCommands commands(model, files);
    files.saveAnswer = u"/d/t.csv"_qs;
    QFuture<bool> saved = commands.save(false);
    model.setCellText(0, 0, "typed meanwhile");
    EXPECT_TRUE(await(saved));
    EXPECT_EQ(model.document().path, u"/d/t.csv"_qs);
    EXPECT_TRUE(model.document().dirty);
}

TEST(TableSave, AWindows1252TableGoesToUtf8OnlyWhenACharacterDoesNotFit) {
    TableModel model;
    FakeTableFiles files;
    TableFileCommands commands(model, files);
    model.setPendingImport({"t.csv", "/d/t.csv", u"n;espèce\n1;Sérotine"_qs, TextEncoding::Windows1252});
    model.applyImport();
    files.saveAnswer = u"/d/t.csv"_qs;

    // The accented letter, guillemets, en dash and euro sign all have a place in Windows-1252, so
    // the encoding stays and no status is shown.
    model.setCellText(0, 1, "Pipistrelle « commune » – 5 €");
    EXPECT_TRUE(await(commands.save(false)));
    EXPECT_EQ(files.saves.back().encoding, TextEncoding::Windows1252);
    EXPECT_TRUE(model.statusKey().isEmpty());

    model.setCellText(0, 1, "Barbastelle ✓");
    EXPECT_TRUE(await(commands.save(false)));
    EXPECT_EQ(files.saves.back().encoding, TextEncoding::Utf8);
    EXPECT_EQ(model.statusKey(), u"table.status.savedAsUtf8"_qs);
    // The document follows the file into UTF-8, otherwise its encoding would no longer match what
    // is on disk.
    EXPECT_EQ(model.document().encoding, TextEncoding::Utf8);
}

TEST(TableChooseCsv, AChosenFileBecomesThePendingImportWithDefaultOptions) {
    TableModel model;
    FakeTableFiles files;
    TableFileCommands commands(model, files);
    model.createNew();
    // Options differing from the defaults are set first, so that the check at the end can show
    // they were reset.
    model.setImportOptions({u',', u'\'', false});

    files.selectAnswer = Failure{u"The file must use the .csv or .txt extension."_qs};
    commands.chooseCsv();
    // Nothing observable is expected to happen, so there is no condition to wait for, just a short
    // time for the answer to arrive.
    QTest::qWait(20);
    files.selectAnswer = std::optional<CsvFile>(); // cancelled
    commands.chooseCsv();
    QTest::qWait(20);
    EXPECT_EQ(model.pendingImport(), std::nullopt);
    EXPECT_EQ(model.statusKey(), u"table.status.new"_qs);

    files.selectAnswer = std::optional<CsvFile>(CsvFile{"t.csv", "/d/t.csv", "a;b", TextEncoding::Utf8});
    commands.chooseCsv();
    EXPECT_TRUE(QTest::qWaitFor([&] { return model.pendingImport().has_value(); }, 5000));
    EXPECT_EQ(model.pendingImport()->path, u"/d/t.csv"_qs);
    EXPECT_EQ(model.importOptions(), CsvImportOptions());
    EXPECT_TRUE(model.statusKey().isEmpty());
}

// The bridge needs a launcher to be built; this one opens nothing.
class NoBrowser : public UrlLauncher {
public:
    Result launch(const QString&) override { return {}; }
};

QByteArray readAll(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// A failed ASSERT leaves this helper alone, not the calling test. The file is closed, and so
// flushed, when the function ends.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Through the real command bridge and host: a spreadsheet's Windows-1252 table is opened, one cell
// edited and saved; every other byte of the file stays as it was.
TEST(TableImport, ATableTooLargeIsRefusedAndTheTableStays) {
    TableModel model;
    model.commitGrid({"a"}, {{"kept"}}, false);
    // As many separators as the column limit make one column too many. The preview then comes back
    // without headers, and applying the import drops it.
    model.setPendingImport(
        CsvFile{"big.csv", "/d/big.csv", QString(maxTableColumns, u';'), TextEncoding::Utf8});
    EXPECT_TRUE(model.importPreview().headers.isEmpty());
    model.applyImport();
    EXPECT_FALSE(model.pendingImport());
    EXPECT_EQ(model.statusKey(), u"table.status.tooLarge"_qs);
    EXPECT_EQ(model.document().rows, (TableRows{{"kept"}}));
    EXPECT_EQ(model.document().path, std::nullopt);
    // Nothing happened that an undo would have to take back.
    EXPECT_TRUE(model.undoStack().isEmpty());
}

TEST(TableWindows1252, EditingAndSavingKeepsEveryOtherByte) {
    const QString dir = test::scratchDir(u"cp1252"_qs);
    const QString path = dir + u"/nuit.csv"_qs;
    // The bytes already have the form the writer produces: CR LF between lines, quotes just where
    // needed and no final line end. Without that an untouched row could change on saving. \x81 and
    // \x9D have no character assigned in Windows-1252 and must survive as well. The first literal
    // is split because the letters c and e after \xE8 would be read as more hex digits.
    const QByteArray original("fichier;esp\xE8"
                              "ce;remarque\r\n"
                              "R1.wav;S\xE9rotine;tr\xE8s s\xFBr \x80 \x85\r\n"
                              "R2.wav;Noctule;\xAB vu \xBB \x81\x9D\r\n"
                              "R3.wav;Pipistrelle;\"d\xE9j\xE0; \"\"not\xE9\"\"\"");
    writeAll(path, original);

    ScriptedDialogProvider dialogs;
    NoBrowser browser;
    CommandBridge bridge(dialogs, browser, UpdateConfig::defaults());
    HostClient host(bridge);
    HostTableFiles files(host);
    TableModel model;
    TableFileCommands commands(model, files);

    // A single answer is scripted, for the open dialog; both saves go to the path the table
    // already has.
    dialogs.addAnswer(path);
    commands.chooseCsv();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.pendingImport().has_value(); }, 20000));
    EXPECT_EQ(model.pendingImport()->encoding, TextEncoding::Windows1252);
    model.applyImport();
    EXPECT_EQ(model.document().rows[0].cell(1), u"Sérotine"_qs);
    EXPECT_EQ(model.document().rows[0].cell(2), u"très sûr € …"_qs);
    EXPECT_EQ(model.document().rows[2].cell(2), u"déjà; \"noté\""_qs);

    model.pushUndo();
    model.setCellText(1, 1, "Noctule commune");
    ASSERT_TRUE(await(commands.save(false)));
    QByteArray expected = original;
    // "Noctule;" occurs once in the original, so this changes just the edited cell.
    expected.replace("Noctule;", "Noctule commune;");
    EXPECT_EQ(readAll(path), expected);

    // A character Windows-1252 has no place for: the file is written in UTF-8, and the status says so.
    model.setCellText(1, 1, "Noctule ✓");
    ASSERT_TRUE(await(commands.save(false)));
    EXPECT_EQ(model.statusKey(), u"table.status.savedAsUtf8"_qs);
    const QByteArray utf8 = readAll(path);
    // Both the untouched é and the new check mark are now multi-byte, so the whole file was
    // converted and not just the edited cell.
    EXPECT_TRUE(utf8.contains("S\xC3\xA9rotine"));
    EXPECT_TRUE(utf8.contains("Noctule \xE2\x9C\x93"));
}

} // namespace
