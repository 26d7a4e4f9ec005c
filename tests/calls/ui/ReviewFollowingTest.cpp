// The main window's side of a review in the analysis table: the row's recording opens here without
// taking the focus from the table, behind the unsaved-changes guard, its calls boxed again, and the
// table's sound keys play here.
#include "CallsWindowUnderTest.h"
#include "metadata/Guano.h"
#include "review/FakeRecordingChunks.h"
#include "review/ReviewActions.h"
#include "shell/StorageKeys.h"
#include "shell/ui/PromptOverlay.h"
#include "table/ui/SheetView.h"
#include "table/ui/TableWindow.h"
#include "views/workspace/ui/GuardPrompts.h"

#include <QApplication>

namespace kolibra {
namespace {

using test::settle;

// Joins the main window and a real table window through one bus and one store. The table holds two
// rows, r1.wav and r2.wav, already matched to files in /rec, with an empty species column to
// label.
class ReviewFollowingTest : public test::CallsWindowUnderTest {
protected:
    ReviewFollowingTest() {
        window.connectWindows(bus, store);
        // The directory is stored before the table is built and rescanned, so it is in place when
        // the file names are looked for.
        store.setItem(storageKey::currentDirectory, u"/rec"_qs);
        table = std::make_unique<TableWindow>(
            WindowArguments{WindowKind::AnalysisTable, Language::En, QStringLiteral("light"), {}}, bus, store,
            tableFiles, recordings);
        table->model().commitGrid({u"file"_qs, u"species"_qs},
                                  {{u"r1.wav"_qs, u""_qs}, {u"r2.wav"_qs, u""_qs}}, false);
        table->show();
        table->matcher().rescan();
        // Answers the scan that rescan() has just added, the newest in the list, with a match for
        // each row.
        tableFiles.scans.back().settle(QList<WavMatch>{{u"r1.wav"_qs, FileEntry::file(u"/rec/r1.wav"_qs)},
                                                       {u"r2.wav"_qs, FileEntry::file(u"/rec/r2.wav"_qs)}});
        EXPECT_TRUE(settle([this] { return !table->matcher().state().fileMatches.isEmpty(); }));
    }
    // Answers the scans still waiting while the table and the fakes exist: this body runs before
    // any member is destroyed. Those already answered are skipped.
    ~ReviewFollowingTest() override {
        for (const auto& scan : tableFiles.scans) {
            if (!scan.answer->future().isFinished()) {
                scan.settle(QList<WavMatch>());
            }
        }
    }

    /** Puts the keys in the table's sheet, as a reviewer clicking into it would. */
    void focusTable() {
        // Qt reports a focus widget for the active window, so the window must be active before the
        // sheet's focus counts. Call this before key(), which needs a focus widget.
        table->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(table.get()));
        table->sheet().setFocus();
    }
    void key(int key, Qt::KeyboardModifiers modifiers = {}) {
        // The key goes to whatever holds the focus, not to the sheet by name. If the main window
        // took the focus, the next key would land there and the test would notice.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
        QCoreApplication::processEvents();
    }
    bool tableHasTheKeys() {
        return QApplication::activeWindow() == table.get() && QApplication::focusWidget() == &table->sheet();
    }
    /** Waits for the main window to open `path` and answers it with the example's samples. */
    void answerOpeningOf(const QString& path) {
        // answerOpening() answers the newest request, so that request must be the one for this
        // path first.
        ASSERT_TRUE(
            settle([&] { return !files.metadataCalls.empty() && files.metadataCalls.back().path == path; }));
        answerOpening();
    }

    // Declared before the table, which keeps using it, so that it is destroyed after it.
    test::FakeRecordingChunks recordings;
    std::unique_ptr<TableWindow> table;
};

TEST_F(ReviewFollowingTest, TheRowsRecordingOpensHereWithItsCallsAndTheTableKeepsTheKeys) {
    openExample(u"/rec/r1.wav"_qs);
    detect();
    const std::size_t callCount = found().size();
    ASSERT_GT(callCount, 0u);
    // "Apply to session" leaves the dialog open; it is closed before the keys move to the table.
    QTest::mouseClick(calls->dialog()->findChild<QPushButton*>(QStringLiteral("cancelButton")),
                      Qt::LeftButton);
    const std::size_t openings = files.metadataCalls.size();

    focusTable();
    key(Qt::Key_R, Qt::ControlModifier);
    ASSERT_TRUE(table->review().session().state().active);
    // Column 1 is the species, and the list holds one value, so key 1 below stands for
    // "Pipistrellus".
    table->review().session().setColumn(1);
    table->review().session().setValues({u"Pipistrellus"_qs});
    // An opening that must not happen cannot be waited for, so a mistaken one gets 20 ms to
    // appear.
    QTest::qWait(20);
    EXPECT_EQ(files.metadataCalls.size(), openings) << "the recording already open is not opened again";

    // A label moves on: the next row's recording opens here and is searched for calls again.
    key(Qt::Key_1);
    answerOpeningOf(u"/rec/r2.wav"_qs);
    EXPECT_EQ(window.workspace().activePath(), u"/rec/r2.wav"_qs);
    // Nothing here asks for this detection: the calls come back because r2.wav opened during the
    // review.
    ASSERT_TRUE(settle([this] { return calls->controller().state().detection != nullptr; }));
    EXPECT_EQ(found().size(), callCount) << "the same samples, the same calls";
    EXPECT_TRUE(window.actions().state().callsDetected);
    EXPECT_TRUE(tableHasTheKeys()) << "the main window did not take the focus";

    // The table's sound keys play, tune and pace the recording shown here.
    const double rate = window.actions().state().playbackRate;
    key(Qt::Key_Space);
    ASSERT_TRUE(settle([this] { return window.actions().state().playing; }));
    // The playing state alone could be set without sound; the open output shows that playback
    // reached it.
    EXPECT_TRUE(settle([this] { return output->isOpen(); }));
    key(Qt::Key_Space);
    ASSERT_TRUE(settle([this] { return !window.actions().state().playing; }));
    key(Qt::Key_Comma);
    ASSERT_TRUE(settle([&] { return window.actions().state().playbackRate < rate; }));
    key(Qt::Key_Period);
    ASSERT_TRUE(settle([&] { return window.actions().state().playbackRate == rate; }));
    key(Qt::Key_H);
    ASSERT_TRUE(settle([this] { return window.actions().state().heterodyne; }));
    EXPECT_TRUE(tableHasTheKeys());
}

TEST_F(ReviewFollowingTest, AnEditedRecordingIsKeptUntilTheUserAnswersTheGuard) {
    openExample(u"/rec/r1.wav"_qs);
    // Cutting 0.1 to 0.2 s makes the document dirty, which is what brings up the guard.
    window.workspace().selectRange({0.1, 0.2, 0});
    ASSERT_TRUE(window.actions().trigger(ActionId::Cut));
    ASSERT_TRUE(settle([this] { return window.document().state().isDirty; }));
    const std::size_t openings = files.metadataCalls.size();

    focusTable();
    key(Qt::Key_R, Qt::ControlModifier);
    // The review starts on r1.wav, the recording already open, so it takes a step down to ask for
    // another one.
    key(Qt::Key_Down);
    PromptOverlay& unsaved = window.prompts().unsavedPrompt();
    ASSERT_TRUE(settle([&] { return unsaved.isVisible(); }));
    EXPECT_EQ(files.metadataCalls.size(), openings) << "nothing opens before the answer";
    EXPECT_EQ(window.workspace().activePath(), u"/rec/r1.wav"_qs);
    EXPECT_TRUE(window.document().state().isDirty);

    // Cancel keeps the edit; "No" then lets the row's recording open.
    QTest::mouseClick(unsaved.button(0), Qt::LeftButton);
    EXPECT_TRUE(window.document().state().isDirty);
    EXPECT_EQ(files.metadataCalls.size(), openings);
    // The click on the prompt went to the main window, so the table needs the keys back.
    focusTable();
    // Up and down again leaves the row and comes back to it, which makes a new request. Going up
    // asks nothing, as r1.wav is still the open recording.
    key(Qt::Key_Up);
    key(Qt::Key_Down);
    ASSERT_TRUE(settle([&] { return unsaved.isVisible(); }));
    QTest::mouseClick(unsaved.button(1), Qt::LeftButton);
    answerOpeningOf(u"/rec/r2.wav"_qs);
    // The document is now r2.wav as read, without the cut made in r1.wav.
    EXPECT_FALSE(window.document().state().isDirty);
}

TEST_F(ReviewFollowingTest, ALabelWrittenIntoTheOpenRecordingIsKeptByItsNextSave) {
    // The host's chunks of a recording are the GUANO block the label writer last wrote into it.
    recordings.chunks[u"/rec/r1.wav"_qs] = WavChunkList{};
    recordings.chunks[u"/rec/r2.wav"_qs] = WavChunkList{};
    // Looks through the writes at each call, so a label written later is seen. The list is
    // replaced at each match, not added to: after two writes to one path the second is returned,
    // and a path without writes gives an empty list.
    files.chunksAnswer = [this](const QString& path) {
        WavChunkList list;
        for (const test::FakeRecordingChunks::Write& write : recordings.writes) {
            if (write.path == path) {
                list.chunks = {{write.id, 0, false, write.contents}};
            }
        }
        return Result<WavChunkList>(list);
    };
    // Opened after the chunk answer is in place, and before any label is written, so the recording
    // starts without one.
    openExample(u"/rec/r1.wav"_qs);
    window.workspace().selectRange({0.1, 0.2, 0});
    ASSERT_TRUE(window.actions().trigger(ActionId::Cut));
    ASSERT_TRUE(settle([this] { return window.document().state().isDirty; }));

    // Each row gets its own label, so that one reaching the wrong recording can be told apart at
    // the end.
    table->model().setCellText(0, 1, u"Myotis"_qs);
    table->model().setCellText(1, 1, u"Nyctalus"_qs);
    table->review().session().setColumn(1);
    ASSERT_TRUE(table->review().trigger(reviewActionFor(ReviewActionId::WriteLabels)));
    // Gives an empty text while there is no recording or no GUANO block, so it can be polled
    // before the label has arrived.
    const auto label = [this] {
        const RecordingMetadataPtr& recording = window.document().state().recording;
        return recording && recording->guano ? recording->guano->value(u"Species Manual ID") : QString();
    };
    ASSERT_TRUE(settle([&] { return label() == u"Myotis"_qs; }));
    EXPECT_TRUE(window.document().state().isDirty) << "the edit is still there to save";

    // Saves to the path the document already has, with no dialog. value() throws if a save comes
    // without a path, so this answer suits a plain Save of an opened file.
    files.saveTarget = [](const std::optional<QString>& path, bool) { return Result<QString>(path.value()); };
    ASSERT_TRUE(window.actions().trigger(ActionId::Save));
    // Waits for the commit, not just for the save to begin, so that the bytes checked below are
    // complete.
    ASSERT_TRUE(settle([this] { return !files.saves.empty() && files.saves.back()->committed; }));
    EXPECT_TRUE(files.saves.back()->bytes.contains("Species Manual ID: Myotis"));
    EXPECT_FALSE(files.saves.back()->bytes.contains("Nyctalus")) << "another recording's label";
}

} // namespace
} // namespace kolibra
