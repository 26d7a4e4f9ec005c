/*
 * Checks the two ways detected calls leave the main window: as a CSV file through the save dialog,
 * and as a new document in the analysis table. Both tests open the example and detect before
 * asking for either, since the expected rows come from found(), which reads the current detection.
 * The fake table files record every save and scan, so the tests can compare what was asked for and
 * choose the answer, and the event bus carries the table's request to open a recording.
 */
#include "CallsWindowUnderTest.h"
#include "calls/CallTable.h"
#include "review/FakeRecordingChunks.h"
#include "shell/CrossWindowEvents.h"
#include "shell/ui/StatusNotice.h"
#include "table/ui/TableWindow.h"

namespace kolibra {
namespace {

using test::settle;

class CallsExportTest : public test::CallsWindowUnderTest {};

TEST_F(CallsExportTest, ExportWritesTheCallsTableWhereTheUserChooses) {
    openExample();
    EXPECT_FALSE(window.actions().isEnabled(ActionId::ExportCalls));
    detect();
    // A cancelled dialog also arrives as a Failure, but must leave the notice empty; another
    // failure shows a fixed sentence, with its own text as the detail.
    const struct {
        Result<QString> answer;
        QString error;
        QString detail;
    } cases[] = {
        {QStringLiteral("/out/bats-384k_calls.csv"), {}, {}},
        {Failure{QStringLiteral("dialog-cancelled")}, {}, {}},
        {Failure{QStringLiteral("No space left on device")}, QStringLiteral("Unable to save the CSV file."),
         QStringLiteral("No space left on device")},
    };
    for (const auto& c : cases) {
        // Notice and saves are emptied so that each case sees just its own outcome, and the answer
        // is set before the trigger that uses it.
        window.statusNotice().setError({});
        tableFiles.saves.clear();
        tableFiles.saveAnswer = c.answer;
        ASSERT_TRUE(window.actions().trigger(ActionId::ExportCalls));
        // The condition is never true, so this runs the event loop for 100 ms: time for the answer
        // to arrive, or for an unwanted second save to show up.
        settle([] { return false; }, 100);
        ASSERT_EQ(tableFiles.saves.size(), 1u);
        const auto& save = tableFiles.saves.front();
        // The save dialog proposes the recording's name; the rows are the table's CSV, ";" separated.
        EXPECT_EQ(save.path, QStringLiteral("bats-384k_calls.csv"));
        EXPECT_TRUE(save.saveAs);
        EXPECT_EQ(save.encoding, TextEncoding::Utf8);
        EXPECT_EQ(save.content, callTableCsv(QStringLiteral("bats-384k.wav"), found(), Language::En));
        EXPECT_EQ(window.statusNotice().error(), c.error) << c.answer.error().toStdString();
        EXPECT_EQ(window.statusNotice().errorDetail(), c.detail);
    }
    const QStringList lines = tableFiles.saves.front().content.split(QStringLiteral("\r\n"));
    // One header line plus one per call. A line break after the last row would add an empty entry
    // and fail this.
    ASSERT_EQ(lines.size(), qsizetype(found().size()) + 1);
    EXPECT_EQ(lines[0], callTableHeaders(Language::En).join(u';'));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("bats-384k.wav;")));

    // The headers follow the language of the window.
    settings.setLanguagePreference(Language::Fr);
    ASSERT_TRUE(window.actions().trigger(ActionId::ExportCalls));
    EXPECT_TRUE(tableFiles.saves.back().content.startsWith(callTableHeaders(Language::Fr).join(u';')));
}

TEST_F(CallsExportTest, TheAnalysisTableOpensTheCallsWithLinksToTheRecording) {
    test::FakeRecordingChunks recordings;
    auto table = std::make_unique<TableWindow>(
        WindowArguments{WindowKind::AnalysisTable, Language::En, QStringLiteral("light"), {}}, bus, store,
        tableFiles, recordings);
    std::optional<FileEntry> opened;
    QObject listener;
    bus.listen(event::analysisTableOpenWav, &listener,
               [&](const QJsonValue& payload) { opened = event::readFileEntry(payload); });
    openExample();
    detect();
    ASSERT_TRUE(window.actions().trigger(ActionId::OpenCallsInTable));
    // The fixture's callback just counts, which is why the test builds the table window itself,
    // before the trigger.
    EXPECT_EQ(tableWindowOpenings, 1);
    ASSERT_TRUE(settle([&] { return table->model().document().fileName == u"bats-384k_calls.csv"; }));

    // A new table that no file holds yet: closing asks, saving asks where.
    const TableDocument& document = table->model().document();
    EXPECT_EQ(document.headers, callTableHeaders(Language::En));
    EXPECT_EQ(document.rows.size(), qsizetype(found().size()));
    EXPECT_EQ(document.rows.front().cell(0), QStringLiteral("bats-384k.wav"));
    EXPECT_TRUE(document.dirty);
    EXPECT_FALSE(document.path);
    EXPECT_EQ(document.separator, u';');

    // No directory is open: the file names are looked for in the recording's own folder.
    ASSERT_EQ(tableFiles.scans.size(), 1u);
    EXPECT_EQ(tableFiles.scans[0].directory, QStringLiteral("/rec"));
    EXPECT_EQ(tableFiles.scans[0].fileNames.front(), QStringLiteral("bats-384k.wav"));
    const FileEntry recording{
        QStringLiteral("bats-384k.wav"), QStringLiteral("/rec/bats-384k.wav"), FileEntry::Kind::File, {}};
    // The fake scan stays open until it is answered here; the match gives the file name in column
    // 0 its path.
    tableFiles.scans[0].settle(QList<WavMatch>{{QStringLiteral("bats-384k.wav"), recording}});
    ASSERT_TRUE(settle([&] { return table->matcher().state().matchingColumn == 0; }));

    // Each row's file name opens its recording in the main window.
    TableSelection selection;
    // Neither index is 0, so the active cell is away from the file names: the row alone must lead
    // to the recording.
    selection.active = {3, 2};
    table->model().setSelection(selection);
    ASSERT_TRUE(table->openActiveRowRecording());
    ASSERT_TRUE(settle([&] { return opened.has_value(); }));
    EXPECT_EQ(opened->path, recording.path);
}

} // namespace
} // namespace kolibra
