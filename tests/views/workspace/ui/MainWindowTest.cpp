/*
 * Drives a whole main window through mouse, key, menu and drop events and checks what reaches its
 * view, document, settings and notices. Files are faked: sample ranges are answered at once with a
 * computed sine, while a metadata request waits in files.metadataCalls until the test answers it.
 * A typical test therefore opens a file, answers its request and uses settle() to wait for the
 * result before acting on the window. The wait matters because loading and edits finish later than
 * the call that starts them.
 */
#include "views/workspace/ui/MainWindow.h"

#include "audio/FakeAudioFiles.h"
#include "audio/ui/EditDialog.h"
#include "host/HostRecords.h"
#include "shell/FakeProgramServices.h"
#include "shell/KvStore.h"
#include "shell/MemoryKvBackend.h"
#include "shell/SettingsModel.h"
#include "shell/ui/StatusNotice.h"
#include "shell/ui/WelcomeScreen.h"
#include "views/render/ui/GraphArea.h"
#include "views/render/ui/SpectrogramPanel.h"
#include "views/workspace/ui/WindowUnderTest.h"

#include <QAction>
#include <QDropEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

namespace kolibra {
namespace {

using test::FakeAudioFiles;
using test::pcmMetadata;
using test::settle;

/** A sine of `hz` at `rate`, as the host would answer a range of it. */
RangeResult sine(double hz, double rate, qint64 start, qint64 count) {
    // A negative count, as for a range that starts past the end, must become an empty vector.
    // Converted directly to size_t it would ask for an enormous one.
    std::vector<float> samples(std::size_t(std::max<qint64>(0, count)));
    for (qint64 i = 0; i < count; ++i) {
        // The phase comes from the absolute index start + i, so ranges read separately join
        // without a jump.
        samples[std::size_t(i)] = float(0.5 * std::sin(2 * M_PI * hz * double(start + i) / rate));
    }
    RangeResult r;
    r.channels.emplace_back(std::move(samples));
    r.startSample = start;
    r.sampleCount = count;
    return r;
}

// Fixture that prepares the sample source before the window is shown, so no read can arrive
// without an answer. Its helpers open the standard recording and turn fractions of the spectrogram
// box into mouse positions.
class MainWindowTest : public ::testing::Test, protected test::WindowUnderTest {
protected:
    MainWindowTest() {
        // Any path reads the same one-second, 384,000-sample sine. Ranges are cut at its end:
        // 2,000 samples asked from 383,000 give 1,000.
        files.autoRange = [](const QString&, qint64 start, qint64 count) {
            return QtFuture::makeReadyFuture(
                sine(40000, 384000, start, std::min<qint64>(count, 384000 - start)));
        };
        window.show();
    }

    /** Opens a one-second 384 kHz recording and waits for its first picture. */
    void openRecording() {
        // The request is taken from index 0, so this helper has to be the first opening in a test.
        window.openFile("/rec/bat.wav");
        files.metadataCalls.at(0).answer(pcmMetadata(1, 384000, 384000));
        // Being idle is not enough, because the tests also need the panel to exist. A failed
        // ASSERT leaves only this helper, and the calling test carries on.
        ASSERT_TRUE(
            settle([this] { return !window.isBusy() && window.graphArea().spectrogramPanel(0); }, 5000));
    }

    /** A point in the box of the first lane's spectrogram, in panel coordinates. */
    QPoint inBox(SpectrogramPanel* panel, double fx, double fy) {
        // fx runs from the left edge and fy from the top. When the whole one-second recording is
        // in view, fx is also the time in seconds.
        const QRect box = panel->boxRect();
        return QPoint(box.left() + int(fx * box.width()), box.top() + int(fy * box.height()));
    }
};

TEST_F(MainWindowTest, OpensARecordingAndShowsItsGraphs) {
    openRecording();
    // 384,000 samples at 384 kHz last one second, and the highest frequency shown is half the
    // sample rate.
    EXPECT_EQ(window.view().viewport().duration, 1.0);
    EXPECT_EQ(window.view().viewport().frequencyMax, 192000.0);
    EXPECT_EQ(window.graphArea().laneCount(), 1);
    EXPECT_DOUBLE_EQ(settings.applied().timeExpansionFactor, 1.0);
    EXPECT_TRUE(window.statusNotice().shownText().isEmpty());
    // The window's sequence is the audio document's.
    const AudioDocumentState& document = window.document().state();
    ASSERT_TRUE(document.activeFile);
    EXPECT_EQ(document.activeFile->path, QStringLiteral("/rec/bat.wav"));
    EXPECT_EQ(document.activeFile->name, QStringLiteral("bat.wav"));
    ASSERT_TRUE(document.timeline);
    EXPECT_EQ(document.timeline->length, 384000);
    EXPECT_EQ(document.sampleRate, 384000.0);
    EXPECT_FALSE(document.channels.empty());
}

TEST_F(MainWindowTest, TheFrameShowsTheFileLineTheLoadingMaskAndTheMetadataWarning) {
    // The widgets are looked up by object name, so renaming them in the window breaks these tests.
    auto* fileLine = window.findChild<QLabel*>(QStringLiteral("fileInfo"));
    auto* mask = window.findChild<QWidget*>(QStringLiteral("loadingMask"));
    auto* warning = window.findChild<QLabel*>(QStringLiteral("metadataWarning"));
    ASSERT_TRUE(fileLine && mask && warning);
    // Without a file the workspace keeps its file line above the welcome screen.
    ASSERT_TRUE(settle([&] { return fileLine->text() == QStringLiteral("No file selected"); }));
    EXPECT_TRUE(fileLine->isVisible());
    EXPECT_TRUE(window.welcomeScreen().isVisible());

    // A header whose byte rate belongs to half the declared rate: the graphs are masked while the file
    // loads, then the band says what is wrong.
    window.openFile("/rec/bat.wav");
    WavMetadata halfRate = pcmMetadata(1, 384000, 384000);
    // At two bytes per sample this byte rate means 192,000 samples a second, half of what the
    // header declares.
    halfRate.byteRate = 192000 * 2;
    // The metadata request is still unanswered here, which holds the window in its loading state
    // while the mask is checked.
    EXPECT_TRUE(window.isBusy());
    EXPECT_TRUE(mask->isVisible());
    files.metadataCalls.at(0).answer(halfRate);
    ASSERT_TRUE(settle([this] { return !window.isBusy() && window.graphArea().spectrogramPanel(0); }, 5000));
    EXPECT_FALSE(mask->isVisible());
    EXPECT_FALSE(window.welcomeScreen().isVisible());
    // The band gets a wait of its own, so it may appear after the graphs are ready.
    ASSERT_TRUE(settle([&] { return warning->isVisible(); }));
    EXPECT_TRUE(warning->text().startsWith(
        QStringLiteral("Inconsistent WAV metadata: the RIFF block declares 384 000 Hz, but the byte rate "
                       "corresponds to 192 000 Hz")))
        << warning->text().toStdString();

    // A consistent file has no band.
    window.openFile("/rec/good.wav");
    // This is the second opening in the test, so its request is at index 1. The band from the
    // previous file must disappear.
    files.metadataCalls.at(1).answer(pcmMetadata(1, 384000, 384000));
    ASSERT_TRUE(settle([&] { return !window.isBusy() && !warning->isVisible(); }, 5000));
}

TEST_F(MainWindowTest, ADragOnTheSpectrogramSelectsAndAClickSetsTheMarker) {
    openRecording();
    SpectrogramPanel* panel = window.graphArea().spectrogramPanel(0);
    ASSERT_TRUE(panel);
    // Press, moves and release stay at one height and go from a quarter to half of the width,
    // which selects 0.25 s to 0.5 s. The tolerance of 0.01 s leaves room for whole-pixel
    // positions.
    QTest::mousePress(panel, Qt::LeftButton, {}, inBox(panel, 0.25, 0.5));
    QTest::mouseMove(panel, inBox(panel, 0.4, 0.5));
    QTest::mouseMove(panel, inBox(panel, 0.5, 0.5));
    QTest::mouseRelease(panel, Qt::LeftButton, {}, inBox(panel, 0.5, 0.5));
    ASSERT_TRUE(window.view().selection().temporalSelection);
    EXPECT_NEAR(window.view().selection().temporalSelection->start, 0.25, 0.01);
    EXPECT_NEAR(window.view().selection().temporalSelection->end, 0.5, 0.01);
    EXPECT_FALSE(window.view().selection().selectionMarker);

    // The range from the drag still exists at this point, so the click has to clear it as well as
    // set the marker.
    QTest::mouseClick(panel, Qt::LeftButton, {}, inBox(panel, 0.75, 0.5));
    EXPECT_FALSE(window.view().selection().temporalSelection);
    ASSERT_TRUE(window.view().selection().selectionMarker);
    EXPECT_NEAR(*window.view().selection().selectionMarker, 0.75, 0.01);
}

TEST_F(MainWindowTest, MeasureModeClickPlacesTheReferencePoint) {
    openRecording();
    window.view().selectMode(PointerMode::Measure);
    SpectrogramPanel* panel = window.graphArea().spectrogramPanel(0);
    QTest::mouseClick(panel, Qt::LeftButton, {}, inBox(panel, 0.5, 0.75));
    ASSERT_TRUE(window.view().interaction().measurementStart);
    // Frequency grows upwards: three quarters of the way down leaves a quarter of 192,000 Hz,
    // which is 48,000 Hz.
    EXPECT_NEAR(*window.view().interaction().measurementStart->frequency, 48000.0, 500.0);
}

TEST_F(MainWindowTest, DropsOpenWavFilesAndExplainOtherFiles) {
    window.openDroppedPaths({"/tmp/notes.txt", "/tmp/table.csv"});
    EXPECT_EQ(window.statusNotice().shownText(),
              QStringLiteral("Drop a WAV file to open it in the application."));
    EXPECT_TRUE(files.metadataCalls.empty());

    // The WAV file is picked out although it is not first in the list, and its extension matches
    // regardless of case.
    window.openDroppedPaths({"/tmp/notes.txt", "/rec/Bat.WAV"});
    ASSERT_EQ(files.metadataCalls.size(), 1u);
    EXPECT_EQ(files.metadataCalls[0].path, QStringLiteral("/rec/Bat.WAV"));
    // The request is never answered in this test, so the loading message is still showing.
    EXPECT_EQ(window.statusNotice().shownText(), QStringLiteral("Loading WAV file..."));
}

TEST_F(MainWindowTest, AFailedOpeningShowsItsReasonBelowTheMessage) {
    window.openFile("/rec/broken.wav");
    files.metadataCalls.at(0).answer(Failure{QStringLiteral("The WAV file contains a truncated chunk.")});
    // A failed opening must also end the busy state, otherwise the window would stay masked.
    ASSERT_TRUE(settle([this] { return !window.isBusy(); }, 5000));
    EXPECT_EQ(window.statusNotice().shownText(), QStringLiteral("Unable to open this WAV file."));
    EXPECT_EQ(window.statusNotice().errorDetail(),
              QStringLiteral("The WAV file contains a truncated chunk."));
}

TEST_F(MainWindowTest, AFailedSaveShowsTheSystemsReasonAndKeepsTheEdit) {
    openRecording();
    window.workspace().selectRange({0.1, 0.2, 0});
    ASSERT_TRUE(window.actions().trigger(ActionId::Cut));
    // Saving starts only once the cut has reached the document, so there is an unsaved edit to
    // lose.
    ASSERT_TRUE(settle([this] { return window.document().state().isDirty; }));
    // Stands in for choosing a target by returning the suggested path. value() throws without one,
    // so this save relies on the document having a path.
    files.saveTarget = [](const std::optional<QString>& path, bool) { return Result<QString>(path.value()); };
    files.failSaveAfterBytes = 1000; // as a full disk would
    ASSERT_TRUE(window.actions().trigger(ActionId::Save));
    ASSERT_TRUE(settle([this] { return !window.statusNotice().errorDetail().isEmpty(); }, 5000));
    EXPECT_EQ(window.statusNotice().shownText(), QStringLiteral("Unable to save the WAV file."));
    // This is the system's own text for the error EFBIG, so the expectation depends on the
    // platform's wording.
    EXPECT_EQ(window.statusNotice().errorDetail(), QStringLiteral("File too large"));
    // A failed write must not count as saved, or the user could close the window and lose the cut.
    EXPECT_TRUE(window.document().state().isDirty);
}

TEST_F(MainWindowTest, AFileDroppedOnTheWindowOpens) {
    EXPECT_EQ(window.objectName(), QStringLiteral("main"));
    QMimeData mime;
    // The space in the folder name is encoded in the URL, so the path arrives intact only if it is
    // converted back to a local file name.
    mime.setUrls({QUrl::fromLocalFile(QStringLiteral("/rec/night 2/Bat.wav"))});
    // The events only point to the MIME data, which therefore has to outlive both. sendEvent()
    // delivers each one before returning, so no wait is needed before the check.
    QDragEnterEvent enter(QPoint(200, 200), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &enter);
    QDropEvent drop(QPointF(200, 200), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &drop);
    ASSERT_EQ(files.metadataCalls.size(), 1u);
    EXPECT_EQ(files.metadataCalls[0].path, QStringLiteral("/rec/night 2/Bat.wav"));
}

TEST_F(MainWindowTest, GraphsMenuAndKeysChooseTheGraphsAndChannels) {
    openRecording();
    // Qt runs a window's shortcuts only while that window is active, so key presses sent earlier
    // could be lost.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Matching only the beginning lets a menu item carry more text after its label. The result is
    // null when nothing matches.
    const auto graphAction = [this](const char* label) -> QAction* {
        for (QAction* action : window.findChild<QMenu*>(QStringLiteral("graphsMenu"))->actions()) {
            if (action->text().startsWith(QString::fromUtf8(label))) {
                return action;
            }
        }
        return nullptr;
    };
    // The pair holds spectrogram first and oscillogram second, in the same order as the table
    // below.
    const auto shown = [this] {
        return std::pair(window.graphArea().spectrogramPanel(0) != nullptr,
                         window.graphArea().oscillogramPanel(0) != nullptr);
    };
    const struct {
        int key;
        const char* menuLabel;
        std::pair<bool, bool> spectrogramAndOscillogram;
    } cases[] = {
        {Qt::Key_D, "Both graphs", {true, true}},
        {Qt::Key_O, "Oscillogram", {false, true}},
        {Qt::Key_S, "Spectrogram", {true, false}},
    };
    for (const auto& c : cases) {
        QTest::keyClick(&window, c.key, Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_TRUE(settle([&] { return shown() == c.spectrogramAndOscillogram; }, 5000)) << c.menuLabel;
    }
    // The key loop ends with the spectrogram alone and this one begins with both graphs, so each
    // menu item has to make a real change to pass.
    for (const auto& c : cases) {
        QAction* action = graphAction(c.menuLabel);
        ASSERT_NE(action, nullptr) << c.menuLabel;
        action->trigger();
        ASSERT_TRUE(settle([&] { return shown() == c.spectrogramAndOscillogram; }, 5000)) << c.menuLabel;
    }

    // A mono recording has no right channel to show on its own: menu and keys share one rule, so
    // neither hides the only lane.
    EXPECT_FALSE(graphAction("Right channel")->isEnabled());
    EXPECT_TRUE(graphAction("Left channel")->isEnabled());
    EXPECT_FALSE(graphAction("Both channels")->isEnabled());
    // These keys must leave both channel settings as they are, just as the menu items above are
    // disabled.
    for (const int key : {Qt::Key_R, Qt::Key_F}) {
        QTest::keyClick(&window, key, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_TRUE(settings.applied().showLeftChannel);
        EXPECT_TRUE(settings.applied().showRightChannel);
    }
    // Choosing the left channel is allowed on a mono file. It switches the right channel off in
    // the settings while the single lane stays.
    QTest::keyClick(&window, Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(settings.applied().showLeftChannel);
    EXPECT_FALSE(settings.applied().showRightChannel);
    ASSERT_TRUE(settle([&] { return window.graphArea().laneCount() == 1; }, 5000));
}

TEST_F(MainWindowTest, EditKeysAndMenuChangeTheSequence) {
    openRecording();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const auto editAction = [this](const char* label) -> QAction* {
        for (QAction* action : window.findChild<QMenu*>(QStringLiteral("editMenu"))->actions()) {
            if (action->text().startsWith(QString::fromUtf8(label))) {
                return action;
            }
        }
        return nullptr;
    };
    const auto fileInfo = [this] { return window.findChild<QLabel*>(QStringLiteral("fileInfo"))->text(); };
    ASSERT_NE(editAction("Adjust volume"), nullptr);
    // Without a selection there is nothing to adjust, and without an edit there is nothing to
    // undo.
    EXPECT_FALSE(editAction("Adjust volume")->isEnabled());
    EXPECT_FALSE(editAction("Undo")->isEnabled());

    window.view().dispatch(selection_action::SetRange{TemporalSelection{0.25, 0.5, 0, {}, {}}});
    EXPECT_TRUE(editAction("Adjust volume")->isEnabled());
    QTest::keyClick(&window, Qt::Key_Delete);
    // Removing 0.25 s from one second leaves 0.75 s. These values are exact in binary, so
    // comparing with == is sound.
    ASSERT_TRUE(settle([&] { return window.document().state().duration == 0.75; }, 5000));
    // The asterisk marks unsaved changes. The file line has its own wait because it may follow the
    // document with a delay.
    ASSERT_TRUE(settle([&] { return fileInfo().startsWith(QStringLiteral("bat.wav *")); }, 5000))
        << fileInfo().toStdString();
    EXPECT_FALSE(window.view().selection().temporalSelection);
    EXPECT_TRUE(editAction("Undo")->isEnabled());

    // Undoing the only edit restores the length and also takes the asterisk away.
    QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(settle([&] { return window.document().state().duration == 1.0; }, 5000));
    ASSERT_TRUE(settle(
        [&] { return fileInfo().startsWith(QStringLiteral("bat.wav ")) && !fileInfo().contains(u'*'); },
        5000));

    // The volume dialog opens from the menu and applies to the selection.
    window.view().dispatch(selection_action::SetRange{TemporalSelection{0.25, 0.5, 0, {}, {}}});
    editAction("Adjust volume")->trigger();
    // The dialog is looked up straight after the trigger, so the action must create it and return
    // without waiting for the user.
    auto* dialog = window.findChild<EditDialog*>();
    ASSERT_TRUE(dialog);
    QTest::mouseClick(dialog->applyButton(), Qt::LeftButton);
    // The undone deletion no longer counts, so the volume change is the single entry in the
    // history.
    ASSERT_TRUE(settle([&] { return window.document().state().undoHistory.size() == 1; }, 5000));
}

} // namespace
} // namespace kolibra
