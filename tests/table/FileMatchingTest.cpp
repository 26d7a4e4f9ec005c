/*
 * Checks how table cells are tied to recordings on disk: which cell texts are sent to a scan,
 * which column the answer singles out, and how the state moves between idle, loading, complete and
 * missing. The first tests call plain functions on rows and matches. The fixture tests drive a
 * real matcher, model, store and event bus, with only the host commands faked. A scan needs a
 * stored directory and at least one non-blank cell, and its answer arrives only when the test
 * settles it, after which the test lets the event loop run before it reads the state.
 */
#include "table/FileMatching.h"

#include "FakeTableFiles.h"
#include "shell/CrossWindowEvents.h"
#include "shell/EventBus.h"
#include "shell/KvStore.h"
#include "shell/MemoryKvBackend.h"
#include "shell/StorageKeys.h"
#include "table/TableModel.h"

#include <QTest>
#include <gtest/gtest.h>

namespace kolibra {
namespace {

using test::FakeTableFiles;

WavMatch found(const QString& value, const QString& path) {
    return {value, FileEntry::file(path)};
}

TEST(TableTrimming, DropsSpacesTerminatorsAndTheByteOrderMarkAtBothEnds) {
    const struct {
        QString text;
        QString trimmed;
    } cases[] = {
        {u" \t rec01.wav \r\n"_qs, u"rec01.wav"_qs},
        {u"\uFEFFrec01.wav"_qs, u"rec01.wav"_qs},
        {u"\u00A0\u3000\u2009rec01.wav\u2028\u2029\u000B\u000C"_qs, u"rec01.wav"_qs},
        {u"rec 01.wav"_qs, u"rec 01.wav"_qs},           // inner spaces are part of the name
        {u"\u0085rec01.wav"_qs, u"\u0085rec01.wav"_qs}, // next-line is no space separator
        {u" \u00A0 "_qs, QString()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(trimTableText(c.text), c.trimmed) << c.text.toStdString();
    }
    // Names are collected row by row after trimming, and blanks and repeats are dropped: " a " and
    // "a" become one entry, the empty and the two-space cell none, which leaves a, b, c in order
    // of first appearance.
    EXPECT_EQ(candidateNames({{u" a "_qs, u""_qs, u"b"_qs}, {u"a"_qs, u"  "_qs, u"c"_qs}}),
              (QStringList{u"a"_qs, u"b"_qs, u"c"_qs}));
}

// Columns compete by the number of distinct names found. In the first case column 0 has one
// (x.wav), while column 1 has three of r1 to r4, with the repeated r1.wav counted once, so column
// 1 wins and the absent r4.wav makes it Partial. Only the winning column decides the status: in
// the third case "Myotis" has no file, yet column 0 has both of its names and the result is
// Complete.
TEST(TableMatchingColumn, MostFoundDistinctNamesWinsLeftmostOnTies) {
    const struct {
        const char* what;
        TableRows rows;
        QList<WavMatch> matches;
        std::optional<int> column;
        MatchingStatus status;
    } cases[] = {
        {"a stray name in column A does not beat three of four in column B",
         {{u"x.wav"_qs, u"r1.wav"_qs},
          {u"note"_qs, u"r2.wav"_qs},
          {u""_qs, u"r3.wav"_qs},
          {u""_qs, u"r4.wav"_qs},
          {u""_qs, u"r1.wav"_qs}},
         {found(u"x.wav"_qs, u"/d/x.wav"_qs), found(u"r1.wav"_qs, u"/d/r1.wav"_qs),
          found(u"r2.wav"_qs, u"/d/r2.wav"_qs), found(u"r3.wav"_qs, u"/d/r3.wav"_qs)},
         1,
         MatchingStatus::Partial},
        {"equal counts: the leftmost",
         {{u"a"_qs, u"b"_qs}, {u"c"_qs, u"d"_qs}},
         {found(u"a"_qs, u"/d/a.wav"_qs), found(u"d"_qs, u"/d/d.wav"_qs)},
         0,
         MatchingStatus::Partial},
        {"every name of the column found, with spaces around some",
         {{u" r1.wav "_qs, u"Myotis"_qs}, {u"r2.wav"_qs}},
         {found(u" r1.wav "_qs, u"/d/r1.wav"_qs), found(u"r2.wav"_qs, u"/d/r2.wav"_qs)},
         0,
         MatchingStatus::Complete},
        {"nothing found", {{u"a"_qs, u"b"_qs}}, {}, std::nullopt, MatchingStatus::Missing},
    };
    for (const auto& c : cases) {
        const MatchingState state = matchingResult(c.rows, c.matches);
        EXPECT_EQ(state.matchingColumn, c.column) << c.what;
        EXPECT_EQ(state.status, c.status) << c.what;
        // Matches outside the winning column are kept too.
        EXPECT_EQ(state.fileMatches.size(), c.matches.size()) << c.what;
        EXPECT_FALSE(state.loading);
    }
}

class FileMatcherTest : public ::testing::Test {
protected:
    FileMatcherTest() : store(std::make_unique<MemoryKvBackend>(std::make_shared<MemoryKvBackend::Disk>())) {}
    // Answers scans a test left open. The body runs before the members are destroyed, so the
    // matcher and the objects it refers to still exist when the answers are given.
    ~FileMatcherTest() override {
        for (const auto& scan : files.scans) {
            if (!scan.answer->future().isFinished()) {
                scan.settle(QList<WavMatch>());
            }
        }
    }

    void setRows(const TableRows& rows) { model.commitGrid({u"file"_qs, u"species"_qs}, rows, false); }
    // Changes the stored value only. Neither this nor setRows() starts a scan in these tests, so
    // they call rescan() once both are in place.
    void setDirectory(const QString& path) { store.setItem(storageKey::currentDirectory, path); }

    TableModel model;
    FakeTableFiles files;
    KvStore store;
    EventBus bus;
    // Holds references to the four members above, so it has to stay declared last: it is then
    // built after them and destroyed before them.
    FileMatcher matcher{model, files, store, bus};
};

TEST_F(FileMatcherTest, ScansTheTableAndKnowsWhichCellsNameAFile) {
    setDirectory(u"/night1"_qs);
    setRows({{u"rec01.wav"_qs, u"Pipistrellus"_qs}, {u" C:\\survey\\rec02.wav "_qs, u""_qs}});
    matcher.rescan();
    ASSERT_EQ(files.scans.size(), 1u);
    EXPECT_EQ(files.scans[0].directory, u"/night1"_qs);
    // The species text is sent as well, because the file-name column is known only from the
    // answer. The path is trimmed at both ends but keeps its folders, and the empty cell is left
    // out.
    EXPECT_EQ(files.scans[0].fileNames,
              (QStringList{u"rec01.wav"_qs, u"Pipistrellus"_qs, u"C:\\survey\\rec02.wav"_qs}));
    EXPECT_TRUE(matcher.state().loading);
    files.scans[0].settle(QList<WavMatch>{found(u"rec01.wav"_qs, u"/night1/rec01.wav"_qs),
                                          found(u"C:\\survey\\rec02.wav"_qs, u"/night1/rec02.wav"_qs)});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !matcher.state().loading; }));
    EXPECT_EQ(matcher.state().status, MatchingStatus::Complete);
    EXPECT_EQ(matcher.state().matchingColumn, 0);
    // The lookup trims its argument, so the raw cell text with its leading spaces finds the match
    // stored under the trimmed name.
    ASSERT_NE(matcher.matchFor(u"  C:\\survey\\rec02.wav"_qs), nullptr);
    EXPECT_EQ(matcher.matchFor(u"C:\\survey\\rec02.wav"_qs)->path, u"/night1/rec02.wav"_qs);
    EXPECT_EQ(matcher.matchFor(u"Pipistrellus"_qs), nullptr);
    // The review key opens a row's recording from its file-name cell.
    EXPECT_EQ(matcher.matchForRow({u"Myotis"_qs, u"rec01.wav"_qs})->path, u"/night1/rec01.wav"_qs);
    EXPECT_EQ(matcher.matchForRow({u"Myotis"_qs}), nullptr);

    // Clearing a file name of the matching column asks for a new scan; clearing elsewhere does not.
    model.setSelection({{0, 1}, std::nullopt, {}, {}});
    model.clearSelectedCells();
    EXPECT_EQ(files.scans.size(), 1u);
    // Cell (0, 0) lies in matching column 0, whereas (0, 1) above held a species, so only this
    // clear adds a second scan.
    model.setSelection({{0, 0}, std::nullopt, {}, {}});
    model.clearSelectedCells();
    EXPECT_EQ(files.scans.size(), 2u);

    // A new table forgets the matches.
    model.createNew();
    // The scan started by the last clear is still unanswered, so the new table has to reach Idle
    // without waiting for it.
    EXPECT_EQ(matcher.state().status, MatchingStatus::Idle);
    EXPECT_EQ(matcher.matchFor(u"rec01.wav"_qs), nullptr);
}

TEST_F(FileMatcherTest, EmptyTablesAndMissingDirectoriesNeverCallTheHost) {
    // A space and a no-break space both trim to nothing, so this table has rows but no name to
    // look for.
    setRows({{u""_qs, u" "_qs}, {u"\u00A0"_qs}});
    matcher.rescan();
    EXPECT_EQ(matcher.state().status, MatchingStatus::Idle) << "no directory: idle";
    setDirectory(u"/night1"_qs);
    matcher.rescan();
    EXPECT_TRUE(files.scans.empty());
    // With a directory but no names the result is known at once: Missing, without passing through
    // a host call or staying in loading.
    EXPECT_EQ(matcher.state().status, MatchingStatus::Missing);
    EXPECT_FALSE(matcher.state().loading);

    // The refresh button after the main window closed its directory: back to idle.
    store.removeItem(storageKey::currentDirectory);
    matcher.rescan();
    EXPECT_EQ(matcher.state().status, MatchingStatus::Idle);
    EXPECT_TRUE(files.scans.empty());
}

TEST_F(FileMatcherTest, TheNewestScanWinsAndAFailureShowsMissing) {
    setDirectory(u"/a"_qs);
    setRows({{u"r1.wav"_qs}});
    matcher.rescan();
    setDirectory(u"/b"_qs);
    matcher.rescan();
    ASSERT_EQ(files.scans.size(), 2u);
    files.scans[1].settle(QList<WavMatch>{found(u"r1.wav"_qs, u"/b/r1.wav"_qs)});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !matcher.state().loading; }));
    // This answer belongs to directory /a and is empty. If it were applied it would erase the
    // match from /b and turn the state to Missing.
    files.scans[0].settle(QList<WavMatch>{});
    // Nothing should change here, so there is no condition to wait for; the pause gives a late
    // answer time to do damage.
    QTest::qWait(20);
    EXPECT_EQ(matcher.state().status, MatchingStatus::Complete) << "the older answer came last";
    EXPECT_EQ(matcher.matchFor(u"r1.wav"_qs)->path, u"/b/r1.wav"_qs);

    matcher.rescan();
    // A failed scan also drops the matches of the successful one before it, so cells no longer
    // point to files from an older answer.
    files.scans[2].settle(Failure{u"Permission denied"_qs});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !matcher.state().loading; }));
    EXPECT_EQ(matcher.state().status, MatchingStatus::Missing);
    EXPECT_TRUE(matcher.state().fileMatches.isEmpty());
    EXPECT_EQ(model.statusKey(), u"error.scanWavMatches"_qs);
}

TEST_F(FileMatcherTest, TheDirectoryComesFromTheMainWindowOrFromTheUser) {
    setRows({{u"r1.wav"_qs}});
    FileEntry tree{u"night2"_qs, u"/night2"_qs, FileEntry::Kind::Directory, {}};
    bus.emitEvent(event::audioDirectoryChanged, event::fileEntryPayload(tree));
    // The announced directory is stored and scanned without a call to rescan(), unlike a value
    // written straight to the store.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !files.scans.empty(); }));
    EXPECT_EQ(store.getItem(storageKey::currentDirectory), u"/night2"_qs);
    EXPECT_EQ(files.scans[0].directory, u"/night2"_qs);

    // Without a stored directory an import asks for one; the dialog's choice is stored, announced and
    // scanned; a closed dialog leaves everything as it was.
    store.removeItem(storageKey::currentDirectory);
    int required = 0;
    QObject::connect(&matcher, &FileMatcher::directoryRequired, [&] { ++required; });
    model.setPendingImport({u"t.csv"_qs, u"/t.csv"_qs, u"file\nr1.wav"_qs, TextEncoding::Utf8});
    model.applyImport();
    // The import only signals that a directory is needed. It opens no dialog itself: the dialog
    // count is still 1 after the explicit call below.
    EXPECT_EQ(required, 1);
    std::optional<FileEntry> announced;
    bus.listen(event::analysisTableDirectorySelected, &matcher,
               [&](const QJsonValue& payload) { announced = event::readFileEntry(payload); });
    matcher.chooseDirectoryAndScan();
    QTest::qWait(20);
    EXPECT_EQ(files.directoryDialogs, 1);
    EXPECT_FALSE(announced);
    EXPECT_EQ(files.scans.size(), 1u);

    // The fake hands out whatever answer is set at the moment of the call, so the choice has to be
    // scripted before the dialog is asked for.
    files.directoryAnswer =
        std::optional<FileEntry>(FileEntry{u"n3"_qs, u"/n3"_qs, FileEntry::Kind::Directory, {}});
    matcher.chooseDirectoryAndScan();
    ASSERT_TRUE(QTest::qWaitFor([&] { return files.scans.size() == 2u && announced.has_value(); }));
    EXPECT_EQ(announced->path, u"/n3"_qs);
    EXPECT_EQ(files.scans[1].directory, u"/n3"_qs);
    EXPECT_EQ(store.getItem(storageKey::currentDirectory), u"/n3"_qs);
    // Once a directory is known it is used without asking again.
    QString known;
    // The callback has run by the time this returns, since the directory is already stored; the
    // dialog count stays at the two earlier calls.
    matcher.ensureDirectory([&](const QString& directory) { known = directory; });
    EXPECT_EQ(known, u"/n3"_qs);
    EXPECT_EQ(files.directoryDialogs, 2);
}

TEST_F(FileMatcherTest, TheOpenButtonSendsTheFileToTheMainWindow) {
    std::optional<FileEntry> opened;
    bus.listen(event::analysisTableOpenWav, &matcher,
               [&](const QJsonValue& payload) { opened = event::readFileEntry(payload); });
    matcher.openFile(FileEntry::file(u"/night1/rec01.wav"_qs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened.has_value(); }));
    EXPECT_EQ(opened->path, u"/night1/rec01.wav"_qs);
    // The entry was made from a path alone, so its name comes from the last path component and has
    // to survive the event payload.
    EXPECT_EQ(opened->name, u"rec01.wav"_qs);
    EXPECT_EQ(opened->kind, FileEntry::Kind::File);
}

} // namespace
} // namespace kolibra
