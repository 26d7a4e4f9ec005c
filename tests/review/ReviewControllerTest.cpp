// The review's commands on a table, the recording following the active row, and the labels written
// into recordings, without a window.
#include "review/ReviewController.h"

#include "metadata/Guano.h"
#include "review/FakeRecordingChunks.h"
#include "shell/CrossWindowEvents.h"
#include "shell/EventBus.h"
#include "shell/KvStore.h"
#include "shell/MemoryKvBackend.h"
#include "shell/StorageKeys.h"
#include "table/FakeTableFiles.h"
#include "table/FileMatching.h"
#include "table/TableModel.h"

#include <QTest>
#include <gtest/gtest.h>

namespace kolibra {
namespace {

// Drives the controller with its real table, matcher, session and label writer; the directory
// scans and the recordings' chunks are fakes. What the controller sends out is collected from the
// bus into four lists, so a test acts, calls deliver(), and then compares those lists with the
// paths or commands it expects.
class ReviewControllerTest : public ::testing::Test {
protected:
    ReviewControllerTest() {
        bus.listen(event::analysisTableFollowWav, &listener, [this](const QJsonValue& payload) {
            followed.append(event::readFileEntry(payload)->path);
        });
        bus.listen(event::analysisTableReadAhead, &listener, [this](const QJsonValue& payload) {
            readAhead.append(event::readFileEntry(payload)->path);
        });
        bus.listen(event::analysisTableSoundCommand, &listener,
                   [this](const QJsonValue& payload) { sounds.append(payload.toString()); });
        bus.listen(event::analysisTableLabelWritten, &listener, [this](const QJsonValue& payload) {
            labelled.append(event::readFileEntry(payload)->path);
        });
        // file, pre-classification, validated species
        table.commitGrid({u"file"_qs, u"auto"_qs, u"validated"_qs},
                         {{u"r1.wav"_qs, u"Myotis"_qs, u""_qs},
                          {u"r2.wav"_qs, u"Nyctalus"_qs, u""_qs},
                          {u"r3.wav"_qs, u"Myotis"_qs, u""_qs},
                          {u"r4.wav"_qs, u""_qs, u""_qs}},
                         false);
        // The directory is stored before the rescan, and the rescan comes before the answer below,
        // because scans.back() needs a scan to have been opened.
        store.setItem(storageKey::currentDirectory, u"/night"_qs);
        matcher.rescan();
        QList<WavMatch> found;
        // r4.wav is left out of the matches on purpose: row 3 is the row that names no recording,
        // and its pre-classification is empty as well.
        for (const char* name : {"r1.wav", "r2.wav", "r3.wav"}) {
            found.append(
                {QString::fromLatin1(name), FileEntry::file(u"/night/"_qs + QString::fromLatin1(name))});
        }
        files.scans.back().settle(found);
        // The scan's answer reaches the matcher through the event loop, so the matches are waited
        // for; a test body can then rely on rows 0 to 2 having their paths. EXPECT is used since
        // ASSERT cannot return from a constructor.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !matcher.state().fileMatches.isEmpty(); }));
        // Columns count from 0: labels go into "validated" (2) and Accept copies from "auto" (1).
        // The session is set up here but not started, which is left to each test.
        review.session().setColumn(2);
        review.session().setSource(1);
        // The order matters: Label2 writes the second value, Nyctalus, and Label3 the third,
        // noise.
        review.session().setValues({u"Myotis"_qs, u"Nyctalus"_qs, u"noise"_qs});
    }

    ~ReviewControllerTest() override {
        // Scans still open are answered with no matches while the matcher and the table exist,
        // since this body runs before the members are destroyed.
        for (const auto& scan : files.scans) {
            if (!scan.answer->future().isFinished()) {
                scan.settle(QList<WavMatch>());
            }
        }
    }

    // Runs the pending events, so that what was sent on the bus has arrived before a list is
    // checked.
    void deliver() { QCoreApplication::processEvents(); }
    QString cell(int row, int column) { return cellText(table.document().rows[row], column).toString(); }
    int activeRow() { return table.selection().active.row; }

    // The order of these members is part of the setup: the matcher, the writer and the controller
    // are built from the ones above them, and destruction runs in reverse, so the controller goes
    // before what it was given.
    KvStore store{std::make_unique<MemoryKvBackend>(std::make_shared<MemoryKvBackend::Disk>())};
    EventBus bus;
    QObject listener;
    test::FakeTableFiles files;
    test::FakeRecordingChunks recordings;
    TableModel table;
    FileMatcher matcher{table, files, store, bus};
    LabelWriter writer{recordings};
    ReviewController review{table, matcher, bus, writer};
    QStringList followed;
    QStringList readAhead;
    QStringList sounds;
    QStringList labelled;
};

TEST_F(ReviewControllerTest, ADigitLabelsTheActiveRowAsOneUndoStepAndMovesOn) {
    review.session().start();
    // Counted after start(), so the difference checked below comes from the two labels alone.
    const qsizetype steps = table.undoStack().size();
    review.trigger(reviewActionFor(ReviewActionId::Label2));
    EXPECT_EQ(cell(0, 2), u"Nyctalus"_qs);
    EXPECT_EQ(activeRow(), 1) << "advance after labelling is on by default";
    review.trigger(reviewActionFor(ReviewActionId::Accept));
    EXPECT_EQ(cell(1, 2), u"Nyctalus"_qs) << "the pre-classification copied as is";
    EXPECT_EQ(activeRow(), 2);
    EXPECT_EQ(table.undoStack().size(), steps + 2);
    // The last list follows the order of the values: no Myotis, two Nyctalus (rows 0 and 1), no
    // noise.
    EXPECT_EQ(review.counts(), (ReviewCounts{2, 2, {0, 2, 0}}));

    // Undo takes back the label but leaves row 2 active, which is why Label3 below lands in row 2.
    table.undo();
    EXPECT_EQ(cell(1, 2), u""_qs);
    EXPECT_EQ(cell(0, 2), u"Nyctalus"_qs) << "one label undone at a time";

    review.session().setAdvance(false);
    review.trigger(reviewActionFor(ReviewActionId::Label3));
    EXPECT_EQ(cell(2, 2), u"noise"_qs);
    EXPECT_EQ(activeRow(), 2) << "without advance the row stays for Enter";
    const qsizetype before = table.undoStack().size();
    review.trigger(reviewActionFor(ReviewActionId::Label3));
    EXPECT_EQ(table.undoStack().size(), before) << "the same label again adds no step";
    EXPECT_FALSE(review.trigger(reviewActionFor(ReviewActionId::Label4))) << "only three values";
    EXPECT_EQ(cell(2, 2), u"noise"_qs);
    review.trigger(reviewActionFor(ReviewActionId::NextRow));
    review.trigger(reviewActionFor(ReviewActionId::NextRow));
    EXPECT_EQ(activeRow(), 3) << "moves stop at the last row";
}

// The session has its column and values but start() is never called, so a label command is refused
// and leaves the cell empty.
TEST_F(ReviewControllerTest, NothingIsLabelledOrFollowedOutsideAReview) {
    EXPECT_FALSE(review.trigger(reviewActionFor(ReviewActionId::Label1)));
    EXPECT_EQ(cell(0, 2), u""_qs);
    table.setSelection({{1, 0}, {}, {}, {}});
    // Without this the empty list would prove nothing, as an event could still be waiting.
    deliver();
    EXPECT_TRUE(followed.isEmpty());
}

TEST_F(ReviewControllerTest, TheRecordingFollowsTheActiveRowAndTheNextOneIsReadAhead) {
    review.session().start();
    deliver();
    EXPECT_EQ(followed, (QStringList{u"/night/r1.wav"_qs}));
    EXPECT_EQ(readAhead, (QStringList{u"/night/r2.wav"_qs}));
    review.trigger(reviewActionFor(ReviewActionId::Label1));
    deliver();
    EXPECT_EQ(followed.last(), u"/night/r2.wav"_qs) << "a label that moves opens the next recording";
    EXPECT_EQ(readAhead.last(), u"/night/r3.wav"_qs);
    // A move inside the row (another column) opens nothing again.
    table.setSelection({{1, 1}, {}, {}, {}});
    deliver();
    EXPECT_EQ(followed.size(), 2);
    // The last recording has no next one to read; a row naming no recording opens nothing.
    review.move(1);
    // Both moves happen before anything is delivered, yet r3.wav is still announced: a later move
    // does not swallow the event of an earlier one.
    review.move(1);
    deliver();
    EXPECT_EQ(followed, (QStringList{u"/night/r1.wav"_qs, u"/night/r2.wav"_qs, u"/night/r3.wav"_qs}));
    EXPECT_EQ(readAhead.size(), 2);
    review.trigger(reviewActionFor(ReviewActionId::PlayPause));
    review.trigger(reviewActionFor(ReviewActionId::Faster));
    deliver();
    EXPECT_EQ(sounds, (QStringList{u"play-pause"_qs, u"faster"_qs}));
}

// No review is started here: writing labels works from the table's cells alone, unlike the label
// commands.
TEST_F(ReviewControllerTest, LabelsGoIntoTheRecordingsGuanoAndFailuresAreNamed) {
    WavChunkList withGuano;
    withGuano.chunks.push_back({"guan", 0, false, QByteArray("GUANO|Version: 1.0\nMake: Acme\n")});
    // The three recordings cover three cases: r1.wav has a GUANO chunk to be extended, r2.wav has
    // no chunks so one must be made, and r3.wav refuses the write.
    recordings.chunks[u"/night/r1.wav"_qs] = withGuano;
    recordings.chunks[u"/night/r2.wav"_qs] = WavChunkList{};
    recordings.chunks[u"/night/r3.wav"_qs] = WavChunkList{};
    recordings.failingWrite = u"/night/r3.wav"_qs;
    table.setCellText(0, 2, u"Myotis"_qs);
    table.setCellText(1, 2, u"Nyctalus"_qs);
    table.setCellText(2, 2, u"noise"_qs);
    table.setCellText(3, 2, u"Pipistrellus"_qs); // names no recording: left out
    ASSERT_TRUE(review.trigger(reviewActionFor(ReviewActionId::WriteLabels)));
    // Checked before the event loop runs again: the command returns while the writing is still
    // under way.
    EXPECT_TRUE(review.derivedState().writing);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !writer.isRunning(); }));
    // The refused write to r3.wav is not recorded by the fake, so the two entries are r1.wav and
    // r2.wav, in row order.
    ASSERT_EQ(recordings.writes.size(), 2u);
    const Guano first = parseGuano(recordings.writes[0].contents);
    EXPECT_EQ(first.value(u"Species Manual ID"), u"Myotis"_qs);
    // The field that was already there survives the added label.
    EXPECT_EQ(first.value(u"Make"), u"Acme"_qs);
    EXPECT_EQ(recordings.writes[0].id, QByteArray("guan"));
    EXPECT_EQ(parseGuano(recordings.writes[1].contents).value(u"Species Manual ID"), u"Nyctalus"_qs);
    ASSERT_TRUE(writer.outcome());
    EXPECT_EQ(writer.outcome()->written, 2);
    // Failures are listed by file name, not by path. Row 3 appears neither here nor among the
    // written ones.
    EXPECT_EQ(writer.outcome()->failed, (QStringList{u"r3.wav"_qs}));
    deliver();
    EXPECT_EQ(labelled, (QStringList{u"/night/r1.wav"_qs, u"/night/r2.wav"_qs}))
        << "the main window hears of each recording that holds its label";
}

} // namespace
} // namespace kolibra
