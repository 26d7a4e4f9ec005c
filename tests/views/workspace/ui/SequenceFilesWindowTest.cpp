// New, close, next and previous, save, quit and file properties as the main window offers them, with
// the unsaved-changes prompts answered by clicks.
#include "audio/FakeAudioFiles.h"
#include "host/DialogProvider.h"
#include "shell/CrossWindowEvents.h"
#include "shell/EventBus.h"
#include "shell/FakeProgramServices.h"
#include "shell/KvStore.h"
#include "shell/MemoryKvBackend.h"
#include "shell/SettingsModel.h"
#include "shell/ui/FilePropertiesPanel.h"
#include "shell/ui/PromptOverlay.h"
#include "shell/ui/StatusNotice.h"
#include "shell/ui/WindowRegistry.h"
#include "views/render/ui/GraphArea.h"
#include "views/render/ui/SpectrogramPanel.h"
#include "views/workspace/ui/GuardPrompts.h"
#include "views/workspace/ui/MainWindow.h"
#include "views/workspace/ui/WindowUnderTest.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace kolibra {
namespace {

using test::FakeAudioFiles;
using test::pcmMetadata;
using test::settle;

// Fixture for the file commands. Each test gets its own window and fakes, so call counts start at
// zero and the expected sizes cover that test alone.
class SequenceFilesWindow : public ::testing::Test, protected test::WindowUnderTest {
protected:
    SequenceFilesWindow() {
        // Serves a 1000-frame ramp, cut at its end: start 900 with count 512 gives min(512, 100) =
        // 100 frames. A start beyond 1000 would make the count negative.
        files.autoRange = [](const QString&, qint64 start, qint64 count) {
            return QtFuture::makeReadyFuture(
                test::rampRange(1, start, std::min<qint64>(count, 1000 - start)));
        };
        window.show();
    }

    PromptOverlay& unsaved() { return window.prompts().unsavedPrompt(); }

    /** Whether a label of the window starts with `text` (the file information line). */
    bool showsLabel(const QString& text) {
        // The search goes through all descendants, hidden labels included, so a match shows that
        // the text is set, not that it can be seen.
        const QList<QLabel*> labels = window.findChildren<QLabel*>();
        return std::any_of(labels.begin(), labels.end(),
                           [&](const QLabel* label) { return label->text().startsWith(text); });
    }
    PromptOverlay& quit() { return window.prompts().quitPrompt(); }

    // The index follows the button order: 0 Cancel, 1 No, 2 Yes in the unsaved-changes prompt, and
    // 1 is Quit in the quit prompt. A hidden prompt stops the click, but the ASSERT returns only
    // from this helper.
    void click(PromptOverlay& prompt, int button) {
        ASSERT_TRUE(prompt.isVisible());
        QTest::mouseClick(prompt.button(button), Qt::LeftButton);
    }

    /** A new blank file: dirty at once. */
    void newBlankFile() {
        // Call this on a document without unsaved edits. On a dirty one the command only raises
        // the prompt, and both assertions would still hold for the old document.
        ASSERT_TRUE(window.actions().trigger(ActionId::NewFile));
        ASSERT_TRUE(window.document().state().isDirty);
    }

    /** Opens `path` (one of /rec/a.wav, b.wav, c.wav) and lists its folder. */
    void openListed(const QString& path) {
        window.openFile(path);
        // The answer goes to the newest read, the one openFile has just started. It describes 1000
        // frames at 384,000 Hz, matching the ramp above.
        files.metadataCalls.back().answer(pcmMetadata(1, 384000, 1000));
        ASSERT_TRUE(settle([&] { return !window.isBusy(); }));
        if (!listed) {
            // The folder is asked for once; every later file of it is found in the same list.
            ASSERT_TRUE(settle([&] { return !files.siblingCalls.empty(); }));
            QList<FileEntry> siblings;
            for (const char* name : {"/rec/a.wav", "/rec/b.wav", "/rec/c.wav"}) {
                siblings.append(FileEntry::file(QString::fromLatin1(name)));
            }
            files.siblingCalls.back().answer(siblings);
            listed = true;
        }
        // The index is -1 until the folder list is known and holds the active file. Waiting here
        // lets tests use next and previous straight away.
        ASSERT_TRUE(settle([&] { return window.actions().state().fileIndex >= 0; }));
    }

    // Set once the folder request has been answered. Without it, a second openListed would answer
    // the same finished call again.
    bool listed = false;
};

TEST_F(SequenceFilesWindow, ANewBlankFileShowsTheBlankGraphAndSavingItAsksForAPath) {
    newBlankFile();
    const AudioDocumentState& doc = window.document().state();
    EXPECT_EQ(doc.activeFile->name, QStringLiteral("Kolibra_file.wav"));
    EXPECT_TRUE(doc.activeFile->path.isEmpty());
    // The file is dirty although no edit was recorded, so an empty history does not mean there is
    // nothing to save.
    EXPECT_TRUE(doc.undoHistory.empty());
    ASSERT_TRUE(settle([&] { return window.graphArea().isBlank(); }));
    EXPECT_EQ(window.graphArea().blankPanel()->placeholderText(),
              QStringLiteral("Blank WAV file · paste an audio sequence"));
    EXPECT_TRUE(showsLabel(QStringLiteral("Kolibra_file.wav *")));

    // A known path is kept; without one the fake returns /rec/new.wav, as if the user had picked
    // it in the dialog.
    files.saveTarget = [](const std::optional<QString>& path, bool) {
        return path ? Result<QString>(*path) : Result<QString>(QStringLiteral("/rec/new.wav"));
    };
    ASSERT_TRUE(window.actions().trigger(ActionId::Save));
    // Saving finishes later, so the path and the Save command are checked only once the dirty mark
    // is gone.
    ASSERT_TRUE(settle([&] { return !window.document().state().isDirty; }));
    ASSERT_EQ(files.targetCalls.size(), 1u);
    EXPECT_TRUE(files.targetCalls[0].path.isEmpty());
    EXPECT_EQ(window.document().state().activeFile->path, QStringLiteral("/rec/new.wav"));
    // Clean now: Save is not offered until the next edit.
    EXPECT_FALSE(window.actions().isEnabled(ActionId::Save));
    // The spaces after the name matter: with the unsaved mark the label would begin "new.wav *"
    // and would not match.
    ASSERT_TRUE(settle([&] { return showsLabel(QStringLiteral("new.wav    ")); }));
}

TEST_F(SequenceFilesWindow, CloseWithUnsavedEditsAsksAndEachAnswerDoesWhatItSays) {
    newBlankFile();
    ASSERT_TRUE(window.actions().trigger(ActionId::CloseSequence));
    ASSERT_TRUE(unsaved().isVisible());
    EXPECT_EQ(unsaved().title(), QStringLiteral("Unsaved changes"));
    EXPECT_EQ(
        unsaved().message(),
        QStringLiteral(
            "The file contains edits that have not been saved yet. Do you want to save before leaving?"));
    EXPECT_EQ(unsaved().button(0)->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(unsaved().button(1)->text(), QStringLiteral("No"));
    EXPECT_EQ(unsaved().button(2)->text(), QStringLiteral("Yes"));

    // A press beside the prompt does nothing; Cancel keeps the sequence.
    QTest::mouseClick(&unsaved(), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_TRUE(unsaved().isVisible());
    click(unsaved(), 0);
    EXPECT_FALSE(unsaved().isVisible());
    EXPECT_TRUE(window.workspace().hasSequence());

    // Yes with a cancelled save dialog keeps the prompt and the sequence.
    files.saveTarget = [](const std::optional<QString>&, bool) {
        return Result<QString>(Failure{QString(kDialogCancelled)});
    };
    ASSERT_TRUE(window.actions().trigger(ActionId::CloseSequence));
    click(unsaved(), 2);
    // Waits out the full limit so the cancelled save can come back; the prompt has to be still
    // open after that, not just right after the click.
    settle([] { return false; }, 200);
    EXPECT_TRUE(unsaved().isVisible());
    EXPECT_TRUE(window.workspace().hasSequence());
    EXPECT_TRUE(window.statusNotice().shownText().isEmpty()); // a cancelled dialog says nothing

    // No closes without saving.
    click(unsaved(), 1);
    EXPECT_FALSE(unsaved().isVisible());
    EXPECT_FALSE(window.workspace().hasSequence());
    // Covers the cancelled attempt too: it failed while choosing a path, before any save began.
    EXPECT_TRUE(files.saves.empty());
}

TEST_F(SequenceFilesWindow, WhileAPromptIsOpenKeysAnswerItAndRunNoCommand) {
    newBlankFile();
    // Keyboard focus exists only in an active window, and the focus checks below depend on it.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_TRUE(window.actions().trigger(ActionId::CloseSequence));
    ASSERT_TRUE(unsaved().isVisible());
    // Ctrl+N behind the prompt would replace the sequence: it does nothing.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window, Qt::Key_N,
                    Qt::ControlModifier);
    EXPECT_TRUE(unsaved().isVisible());
    EXPECT_TRUE(window.document().state().isDirty);
    // Tab moves between the answers (Yes, then Cancel, then No); Return gives the focused one.
    EXPECT_EQ(QApplication::focusWidget(), unsaved().button(2));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), unsaved().button(1));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(unsaved().isVisible());
    EXPECT_FALSE(window.workspace().hasSequence());
}

TEST_F(SequenceFilesWindow, YesSavesFirstThenGoesOnWithTheGuardedOperation) {
    newBlankFile();
    // Ignores the path it is given and returns a fixed one, so the saved file can be told from the
    // blank one that follows.
    files.saveTarget = [](const std::optional<QString>&, bool) {
        return Result<QString>(QStringLiteral("/rec/kept.wav"));
    };
    // Ctrl+N again is guarded: Yes saves the first blank file, then makes a new one.
    ASSERT_TRUE(window.actions().trigger(ActionId::NewFile));
    click(unsaved(), 2);
    ASSERT_TRUE(settle([&] { return !unsaved().isVisible(); }));
    ASSERT_EQ(files.saves.size(), 1u);
    EXPECT_TRUE(files.saves[0]->committed);
    // Had the saved file stayed active, its path would be /rec/kept.wav; an empty path shows that
    // the guarded command ran after the save.
    EXPECT_TRUE(window.document().state().activeFile->path.isEmpty()); // the new blank file
    EXPECT_TRUE(window.document().state().isDirty);
}

TEST_F(SequenceFilesWindow, NextAndPreviousWalkTheFolderAndStopAtItsEnds) {
    // Starts in the middle, at index 1 of 3, so that both directions are available.
    openListed("/rec/b.wav");
    EXPECT_EQ(window.actions().state().fileCount, 3);
    EXPECT_TRUE(window.actions().isEnabled(ActionId::NextSequence));
    EXPECT_TRUE(window.actions().isEnabled(ActionId::PreviousSequence));
    ASSERT_TRUE(window.actions().trigger(ActionId::NextSequence));
    // The first read belongs to openListed, so the second one comes from the command.
    ASSERT_TRUE(settle([&] { return files.metadataCalls.size() == 2; }));
    EXPECT_EQ(files.metadataCalls.back().path, QStringLiteral("/rec/c.wav"));
    files.metadataCalls.back().answer(pcmMetadata(1, 384000, 1000));
    // Index 2 is the last of three files; the checks at the folder's end are valid only once the
    // window has moved there.
    ASSERT_TRUE(settle([&] { return window.actions().state().fileIndex == 2; }));
    // The last file: N does nothing.
    EXPECT_FALSE(window.actions().isEnabled(ActionId::NextSequence));
    EXPECT_FALSE(window.actions().trigger(ActionId::NextSequence));
    // The folder is not asked again while the active file stays in its list.
    EXPECT_EQ(files.siblingCalls.size(), 1u);

    ASSERT_TRUE(window.actions().trigger(ActionId::PreviousSequence));
    // This read is left unanswered, so the blank file below is made while /rec/b.wav is still
    // being opened.
    ASSERT_TRUE(settle([&] { return files.metadataCalls.size() == 3; }));
    EXPECT_EQ(files.metadataCalls.back().path, QStringLiteral("/rec/b.wav"));

    // A blank file has no list.
    newBlankFile();
    // Having no list is shown as -1, the same value openListed waits to see replaced.
    EXPECT_EQ(window.actions().state().fileIndex, -1);
    EXPECT_FALSE(window.actions().isEnabled(ActionId::PreviousSequence));
}

TEST_F(SequenceFilesWindow, NextWithUnsavedEditsAsksFirst) {
    openListed("/rec/a.wav");
    // A document with unsaved edits at /rec/a.wav.
    const_cast<AudioDocument&>(window.document()).setIsDirty(true);
    ASSERT_TRUE(window.actions().trigger(ActionId::NextSequence));
    ASSERT_TRUE(unsaved().isVisible());
    click(unsaved(), 0); // Cancel keeps the current file
    // Gives a wrongly started read time to appear; the count of 1 is the read made by openListed.
    settle([] { return false; }, 100);
    EXPECT_EQ(files.metadataCalls.size(), 1u);
    ASSERT_TRUE(window.actions().trigger(ActionId::NextSequence));
    click(unsaved(), 1); // No opens the next file without saving
    ASSERT_TRUE(settle([&] { return files.metadataCalls.size() == 2; }));
    EXPECT_EQ(files.metadataCalls.back().path, QStringLiteral("/rec/b.wav"));
    EXPECT_TRUE(files.saves.empty());
}

TEST_F(SequenceFilesWindow, TheFirstPasteIntoABlankFileIsShownWhole) {
    openListed("/rec/a.wav");
    ASSERT_TRUE(window.actions().trigger(ActionId::SelectSequence));
    ASSERT_TRUE(window.actions().trigger(ActionId::Copy));
    // The copy arrives later. Replacing the document before the clipboard is filled could leave
    // nothing to paste.
    ASSERT_TRUE(settle([&] { return window.actions().state().clipboard; }));
    newBlankFile();
    EXPECT_EQ(window.view().viewport().duration, 0.0);
    ASSERT_TRUE(window.actions().trigger(ActionId::Paste));
    ASSERT_TRUE(settle([&] { return window.document().state().duration > 0; }));
    // 1000 frames at 384,000 Hz last about 0.0026 s. The view starts at a duration of zero, so it
    // has to grow to exactly this length for the paste to be shown whole.
    const double pasted = 1000.0 / 384000.0;
    EXPECT_DOUBLE_EQ(window.document().state().duration, pasted);
    EXPECT_DOUBLE_EQ(window.view().viewport().duration, pasted);
    EXPECT_EQ(window.view().viewport().start, 0.0);
}

TEST_F(SequenceFilesWindow, QuittingAsksForConfirmationOrAboutUnsavedEdits) {
    // The close button with nothing unsaved: the quit confirmation; a press beside it cancels.
    window.close();
    EXPECT_TRUE(window.isVisible());
    ASSERT_TRUE(quit().isVisible());
    EXPECT_EQ(quit().title(), QStringLiteral("Close Kolibra"));
    EXPECT_EQ(quit().message(), QStringLiteral("Do you really want to close the application?"));
    EXPECT_EQ(quit().button(1)->text(), QStringLiteral("Quit"));
    QTest::mouseClick(&quit(), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_FALSE(quit().isVisible());
    EXPECT_TRUE(window.isVisible());

    // File > Quit with unsaved edits: the unsaved-changes prompt; No quits without asking again.
    newBlankFile();
    // Unsaved edits take the place of the plain confirmation, so the quit prompt stays hidden both
    // before and after the answer.
    ASSERT_TRUE(window.actions().trigger(ActionId::Quit));
    EXPECT_FALSE(quit().isVisible());
    click(unsaved(), 1);
    EXPECT_FALSE(quit().isVisible());
    EXPECT_FALSE(window.isVisible());
}

TEST_F(SequenceFilesWindow, QuittingSilencesThePlayback) {
    openListed(QStringLiteral("/rec/a.wav"));
    ASSERT_TRUE(window.actions().trigger(ActionId::PlayPause));
    // The output opens some time after the command; quitting earlier would leave no sound to
    // silence.
    ASSERT_TRUE(settle([&] { return output->isOpen(); }));
    ASSERT_TRUE(window.actions().trigger(ActionId::Quit));
    EXPECT_TRUE(output->isOpen()) << "asking does not stop the sound";
    click(quit(), 1);
    ASSERT_TRUE(settle([&] { return !window.isVisible(); }));
    EXPECT_FALSE(output->isOpen());
}

TEST_F(SequenceFilesWindow, QuittingAsksTheAnalysisTableLastAndARefusalKeepsEverythingOpen) {
    EventBus bus;
    window.connectWindows(bus, store);
    // A stand-in for the table window: refuses the first request (its user cancelled), accepts the next.
    QWidget* table = window.windows()->create(WindowKind::AnalysisTable, Language::En,
                                              [](QWidget* parent) { return new QWidget(parent); });
    ASSERT_NE(table, nullptr);
    // One answer for each expected request, in order. A third request would make at() throw
    // instead of passing unnoticed.
    std::vector<bool> answers{false, true};
    int requests = 0;
    // The listener plays the table's part: it reads the request's id and sends it back with the
    // answer, so the window can match the response to its request.
    bus.listen(event::analysisTableCloseRequested, table, [&](const QJsonValue& payload) {
        const auto id = event::readCloseRequested(payload);
        ASSERT_TRUE(id.has_value());
        const bool accepted = answers.at(std::size_t(requests++));
        bus.emitEvent(event::analysisTableCloseResponse, event::closeResponsePayload({accepted, *id}));
    });

    ASSERT_TRUE(window.actions().trigger(ActionId::Quit));
    click(quit(), 1);
    ASSERT_TRUE(settle([&] { return requests == 1; }));
    // The refusal has been sent by now; the pause leaves time for a mistaken close before both
    // windows are checked.
    QTest::qWait(50);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(table->isVisible());

    // A refusal ends the whole attempt, so quitting starts over with the confirmation and then
    // asks the table again.
    ASSERT_TRUE(window.actions().trigger(ActionId::Quit));
    click(quit(), 1);
    ASSERT_TRUE(settle([&] { return !window.isVisible(); }));
    EXPECT_EQ(requests, 2);
}

TEST_F(SequenceFilesWindow, FilePropertiesOfAnUnsavedSequenceAndAFailure) {
    newBlankFile();
    ASSERT_TRUE(window.actions().trigger(ActionId::FileProperties));
    ASSERT_TRUE(settle([&] { return window.findChild<FilePropertiesPanel*>() != nullptr; }));
    auto* panel = window.findChild<FilePropertiesPanel*>();
    // The panel shows its texts in labels and in text fields, so both kinds are gathered before
    // the search.
    QStringList texts;
    for (const QLabel* label : panel->findChildren<QLabel*>()) {
        texts << label->text();
    }
    for (const QTextEdit* value : panel->findChildren<QTextEdit*>()) {
        texts << value->toPlainText();
    }
    EXPECT_TRUE(texts.contains(QStringLiteral("Unsaved WAV sequence")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Not saved")));
    // 44 bytes is a plain PCM WAV header without samples: 12 for RIFF, 24 for the format chunk and
    // 8 for the data chunk's header.
    EXPECT_TRUE(texts.contains(QStringLiteral("44 B")));
    // The first panel has to go, or the last check of this test would find it and fail.
    delete panel;

    openListed("/rec/a.wav");
    ASSERT_TRUE(window.actions().trigger(ActionId::FileProperties));
    // Exactly one call, made for /rec/a.wav: the unsaved sequence was described without asking for
    // any file's properties.
    ASSERT_EQ(files.propertiesCalls.size(), 1u);
    files.propertiesCalls[0].answer(Failure{QStringLiteral("No such file or directory")});
    ASSERT_TRUE(settle([&] { return !window.statusNotice().shownText().isEmpty(); }));
    EXPECT_EQ(window.statusNotice().shownText(), QStringLiteral("Unable to read the file properties."));
    // The panel could still open after the notice, so its absence is checked only after a wait.
    settle([] { return false; }, 100);
    EXPECT_FALSE(window.findChild<FilePropertiesPanel*>());
}

} // namespace
} // namespace kolibra
