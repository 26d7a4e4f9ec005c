/*
 * Drives the workspace through commands and pointer events, then checks playback, view and audio
 * output together. The fixture serves a generated 1 kHz tone as the file; a test pulls frames from
 * the offline output, and the playhead follows what was pulled. Commands go through the
 * dispatcher, which works on the workspace's derived state and is refreshed after a load or an
 * edit. Loading, starting to play and moving the playhead complete later and are awaited with
 * settle(), while pausing, stopping and leaving a sequence are checked at once.
 */
#include "audio/FakeAudioFiles.h"
#include "audio/OfflineAudioOutput.h"
#include "shell/ActionDispatcher.h"
#include "shell/KvStore.h"
#include "shell/MemoryKvBackend.h"
#include "shell/SettingsModel.h"
#include "views/workspace/Workspace.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace kolibra {
namespace {

using test::FakeAudioFiles;
using test::pcmMetadata;
using test::settle;

constexpr double kRate = 48000;
constexpr qint64 kFrames = 4 * 48000;

/** The workspace with its commands, playing on an offline output, over a 4-second mono recording. */
class WorkspacePlaybackTest : public ::testing::Test {
protected:
    WorkspacePlaybackTest() {
        workspace->bindOperations(actions);
        files.autoRange = [](const QString&, qint64 start, qint64 count) {
            // Cuts the request at the end of the file: 1000 frames from 191500 give 500, and a
            // start past 192000 gives 0 instead of a negative count.
            const qint64 n = std::clamp<qint64>(kFrames - start, 0, count);
            std::vector<float> samples(static_cast<std::size_t>(n));
            for (qint64 i = 0; i < n; ++i) {
                samples[std::size_t(i)] = float(0.5 * std::sin(2 * M_PI * 1000 * double(start + i) / kRate));
            }
            RangeResult r;
            r.channels.emplace_back(std::move(samples));
            r.startSample = start;
            r.sampleCount = n;
            return QtFuture::makeReadyFuture(r);
        };
        workspace->openFile("/rec/tone.wav");
        files.metadataCalls.at(0).answer(pcmMetadata(1, std::uint32_t(kRate), kFrames));
        // EXPECT, since the ASSERT macros return from the enclosing function and cannot be used in
        // a constructor.
        EXPECT_TRUE(settle([this] {
            return workspace->document().state().channels.size() == 1 &&
                   workspace->document().state().channels.front().size() == kFrames;
        }));
        actions.refresh();
    }

    // Also called while the members are being initialised. The workspace takes ownership of the
    // output; the raw pointer is taken before the move and is valid only as long as that workspace
    // lives.
    std::unique_ptr<Workspace> makeWorkspace() {
        auto offline = std::make_unique<OfflineAudioOutput>(kRate);
        output = offline.get();
        return std::make_unique<Workspace>(settings, files, nullptr, std::move(offline));
    }

    /** A pointer at file time `time` and height fraction `fy` of a 1,000 × 500 spectrogram box. */
    GraphPointer at(double time, double fy = 0.5, GraphKind graph = GraphKind::Spectrogram) const {
        // Uses the viewport of this moment, so a pointer has to be built after the view is
        // changed. In a view of 3 s from 0, time 1.84 lands at x = 613.3. fy counts from the top,
        // so 0.25 is three quarters up the frequency range.
        const Viewport& v = workspace->view().viewport();
        GraphPointer pointer;
        pointer.graph = graph;
        pointer.boxSize = QSizeF(1000, 500);
        pointer.position = QPointF((time - v.start) / v.duration * 1000, fy * 500);
        return pointer;
    }
    void clickAt(const GraphPointer& pointer) {
        // click() is a separate event after the release, so a press already used for tuning has to
        // be ignored there as well.
        workspace->view().pointerDown(pointer);
        workspace->view().pointerUp(pointer);
        workspace->view().click(pointer);
    }

    FakeAudioFiles files;
    KvStore store{std::make_unique<MemoryKvBackend>(std::make_shared<MemoryKvBackend::Disk>())};
    SettingsModel settings{store};
    // Has to stay above workspace: makeWorkspace() sets it, and if it were declared later its own
    // initialiser would put it back to null. files and settings must come first too, as the same
    // call uses them.
    OfflineAudioOutput* output = nullptr;
    std::unique_ptr<Workspace> workspace = makeWorkspace();
    // Looks up workspace when called, so it follows a test that replaces the workspace.
    ActionDispatcher actions{[this] { return workspace->derivedState(); }};
};

TEST_F(WorkspacePlaybackTest, ANavigateClickSeeksAndAnchorsTheZoom) {
    ViewState& view = workspace->view();
    view.dispatch(viewport_action::SetTime{0.0, 3.0});
    clickAt(at(1.84));
    EXPECT_NEAR(workspace->playback().currentTime(), 1.84, 1e-9);
    EXPECT_NEAR(view.playheadTime(), 1.84, 1e-9);
    // The span halves from 3 s to 1.5 s around the playhead: 1.84 - 1.84 / 2 = 0.92 on the left
    // and 1.84 + 1.16 / 2 = 2.42 on the right.
    ASSERT_TRUE(actions.trigger(ActionId::ZoomIn));
    EXPECT_NEAR(view.viewport().start, 0.92, 1e-9);
    EXPECT_NEAR(view.viewport().start + view.viewport().duration, 2.42, 1e-9);
}

TEST_F(WorkspacePlaybackTest, SpaceAndSDriveThePlayheadShownOnTheGraphs) {
    ASSERT_TRUE(actions.trigger(ActionId::PlayPause));
    ASSERT_TRUE(settle([this] { return workspace->playback().isPlaying(); }));
    EXPECT_TRUE(actions.state().playing);
    output->takeMono(24000);
    // The display frame clock moves the playhead to what was heard.
    ASSERT_TRUE(settle([this] { return workspace->view().playheadTime() > 0.4; }, 2000));
    EXPECT_TRUE(workspace->view().playheadShown());
    ASSERT_TRUE(actions.trigger(ActionId::PlayPause));
    EXPECT_FALSE(actions.state().playing);
    EXPECT_TRUE(workspace->view().playheadShown()) << "a pause keeps the marker";
    ASSERT_TRUE(actions.trigger(ActionId::Stop));
    EXPECT_FALSE(workspace->view().playheadShown());
    EXPECT_DOUBLE_EQ(workspace->view().playheadTime(), 0.0);
}

TEST_F(WorkspacePlaybackTest, GoToEndMovesThePlayheadTheMarkerAndTheView) {
    ViewState& view = workspace->view();
    view.dispatch(viewport_action::SetTime{0.0, 1.0});
    TemporalSelection selection;
    selection.start = 0.5;
    selection.end = 0.7;
    view.dispatch(selection_action::SetRange{selection});
    // The view keeps its length of 1 s and moves until it ends at 4 s, hence a start of 3; the
    // selection gives way to a marker.
    ASSERT_TRUE(actions.trigger(ActionId::GoToEnd));
    EXPECT_DOUBLE_EQ(workspace->playback().currentTime(), 4.0);
    EXPECT_EQ(view.selection().selectionMarker, std::optional<double>(4.0));
    EXPECT_FALSE(view.selection().temporalSelection);
    EXPECT_DOUBLE_EQ(view.viewport().start, 3.0);
    ASSERT_TRUE(actions.trigger(ActionId::GoToStart));
    EXPECT_DOUBLE_EQ(workspace->playback().currentTime(), 0.0);
    EXPECT_DOUBLE_EQ(view.viewport().start, 0.0);
}

TEST_F(WorkspacePlaybackTest, TheRateSubmenuChecksTheCurrentRate) {
    ASSERT_TRUE(actions.trigger(ActionId::Rate4));
    EXPECT_TRUE(actions.isHighlighted(ActionId::Rate4));
    EXPECT_FALSE(actions.isHighlighted(ActionId::Rate1));
    EXPECT_DOUBLE_EQ(workspace->playback().playbackRate(), 4.0);
}

TEST_F(WorkspacePlaybackTest, HeterodyneTunesOnTheSpectrogramInsteadOfSelecting) {
    ViewState& view = workspace->view();
    ASSERT_TRUE(actions.trigger(ActionId::Heterodyne));
    ASSERT_TRUE(view.heterodyneFrequency());
    EXPECT_DOUBLE_EQ(*view.heterodyneFrequency(), 40000);
    // Real frequencies: a 48 kHz recording is read as time-expanded ten times.
    const double k = workspace->playback().interpretationFactor();
    EXPECT_DOUBLE_EQ(k, 10.0);
    // The viewport is in file frequency and tuning in real frequency, so the upper edge is scaled
    // by k. The expected values below take the bottom edge as 0 Hz: a height of 0.25 from the top
    // gives 0.75 of top.
    const double top = view.viewport().frequencyMax * k;
    // A press at a quarter of the height tunes; the click that follows neither seeks nor marks.
    clickAt(at(2.0, 0.25));
    EXPECT_NEAR(*view.heterodyneFrequency(), top * 0.75, 1e-6);
    EXPECT_DOUBLE_EQ(workspace->playback().currentTime(), 0.0);
    EXPECT_FALSE(view.selection().selectionMarker);
    // A drag keeps tuning until the button is released.
    view.pointerDown(at(2.0, 0.5));
    view.pointerMove(at(2.0, 0.9));
    EXPECT_NEAR(*view.heterodyneFrequency(), top * 0.1, 1e-6);
    view.pointerUp(at(2.0, 0.9));
    view.pointerMove(at(2.0, 0.2));
    EXPECT_NEAR(*view.heterodyneFrequency(), top * 0.1, 1e-6);
    EXPECT_TRUE(view.wheel(at(2.0), true, true));
    EXPECT_NEAR(*view.heterodyneFrequency(), top * 0.1 + 100, 1e-6);
    EXPECT_FALSE(view.wheel(at(2.0, 0.5, GraphKind::Waveform), true, false)) << "only the spectrogram tunes";
    // The oscillogram keeps its clicks.
    clickAt(at(1.5, 0.5, GraphKind::Waveform));
    EXPECT_DOUBLE_EQ(workspace->playback().currentTime(), 1.5);
    ASSERT_TRUE(actions.trigger(ActionId::Heterodyne));
    EXPECT_FALSE(view.heterodyneFrequency());
}

TEST_F(WorkspacePlaybackTest, EveryWayTheSequenceGoesSilencesIt) {
    struct Way {
        const char* name;
        std::function<void()> leave;
    };
    // The lambdas reach the workspace through this, so each acts on the one made for its round. A
    // failed ASSERT inside leaves just the lambda; the checks after leave() still run.
    const std::vector<Way> ways = {
        {"close", [this] { ASSERT_TRUE(actions.trigger(ActionId::CloseSequence)); }},
        {"new", [this] { ASSERT_TRUE(actions.trigger(ActionId::NewFile)); }},
        // The explorer, the analysis table and the open dialog all end here.
        {"open", [this] { workspace->openFile("/rec/other.wav"); }},
        {"drop", [this] { workspace->openDroppedPaths({"/rec/other.wav"}); }},
        {"next",
         [this] {
             // The next file is known only once the folder listing is answered. tone.wav comes
             // first in it, so index 0 shows that the list was taken over and that other.wav
             // follows.
             ASSERT_TRUE(settle([&] { return !files.siblingCalls.empty(); }));
             files.siblingCalls.back().answer(
                 QList<FileEntry>{FileEntry::file("/rec/tone.wav"), FileEntry::file("/rec/other.wav")});
             ASSERT_TRUE(settle([&] { return workspace->derivedState().fileIndex == 0; }));
             actions.refresh();
             ASSERT_TRUE(actions.trigger(ActionId::NextSequence));
         }},
    };
    for (const Way& way : ways) {
        for (const bool heterodyne : {false, true}) {
            SCOPED_TRACE(std::string(way.name) + (heterodyne ? " during heterodyne" : " during playback"));
            // A fresh workspace over the same recording for every case.
            workspace = makeWorkspace();
            // The assignment above destroyed the previous workspace and its output; output already
            // points to the new one, but the commands still have to be bound to it.
            workspace->bindOperations(actions);
            workspace->openFile("/rec/tone.wav");
            // files is shared by all rounds and keeps the earlier calls, so the newest one is at
            // the back.
            files.metadataCalls.back().answer(pcmMetadata(1, std::uint32_t(kRate), kFrames));
            ASSERT_TRUE(settle([this] {
                const AudioDocumentState& doc = workspace->document().state();
                return doc.channels.size() == 1 && doc.channels.front().size() == kFrames;
            }));
            actions.refresh();
            if (heterodyne) {
                ASSERT_TRUE(actions.trigger(ActionId::Heterodyne));
                // The tone is at 10 kHz in real frequency: a 2 kHz beat.
                workspace->playback().setHeterodyneFrequency(12000);
            }
            ASSERT_TRUE(actions.trigger(ActionId::PlayPause));
            ASSERT_TRUE(settle([this] { return workspace->playback().isPlaying(); }));
            ASSERT_TRUE(output->isOpen());
            // Sound has to be coming out first, or a closed output afterwards would prove nothing.
            const std::vector<float> heard = output->takeMono(4096);
            ASSERT_GT(*std::max_element(heard.begin(), heard.end()), 0.01F) << "the tone is heard";

            way.leave();
            // Checked without settling: the output is closed within the call, before the next
            // file's metadata is answered.
            EXPECT_FALSE(output->isOpen()) << "the output still sounds";
            // Only the ways that open other.wav leave such a request. Answering it completes the
            // load, which must not start playback again.
            if (files.metadataCalls.back().path == "/rec/other.wav") {
                files.metadataCalls.back().answer(pcmMetadata(1, std::uint32_t(kRate), kFrames));
                ASSERT_TRUE(settle([this] { return workspace->activePath() == "/rec/other.wav"; }));
            }
            actions.refresh();
            EXPECT_FALSE(output->isOpen());
            EXPECT_FALSE(workspace->playback().isPlaying());
            EXPECT_FALSE(workspace->playback().showPlaybackMarker());
            EXPECT_DOUBLE_EQ(workspace->playback().currentTime(), 0.0);
            EXPECT_FALSE(actions.isEnabled(ActionId::ToolbarStop));
        }
    }
}

TEST_F(WorkspacePlaybackTest, AnEditOrAnUndoStopsPlayback) {
    TemporalSelection selection;
    selection.start = 1.0;
    selection.end = 1.5;
    // The order matters: undo needs the deletion made in the first round, and playback is started
    // anew for each.
    for (const ActionId change : {ActionId::DeleteSelection, ActionId::Undo}) {
        SCOPED_TRACE(change == ActionId::Undo ? "undo" : "delete");
        if (change == ActionId::DeleteSelection) {
            workspace->view().dispatch(selection_action::SetRange{selection});
        }
        actions.refresh();
        ASSERT_TRUE(actions.trigger(ActionId::PlayPause));
        ASSERT_TRUE(settle([this] { return workspace->playback().isPlaying(); }));
        output->takeMono(24000);
        // The playhead must first leave 0, or the later check for 0 would pass without a reset.
        ASSERT_TRUE(settle([this] { return workspace->view().playheadTime() > 0.1; }, 2000));

        ASSERT_TRUE(actions.trigger(change));
        const bool undone = change == ActionId::Undo;
        // After the deletion the history holds an entry, after the undo it is empty again; both
        // are awaited, as the trigger returns before the edit is certain to be done.
        ASSERT_TRUE(settle([&] { return workspace->document().state().undoHistory.empty() == undone; }));
        actions.refresh();
        EXPECT_FALSE(output->isOpen());
        EXPECT_FALSE(workspace->playback().isPlaying());
        EXPECT_FALSE(workspace->view().playheadShown());
        EXPECT_DOUBLE_EQ(workspace->view().playheadTime(), 0.0);
        EXPECT_FALSE(actions.isEnabled(ActionId::ToolbarStop));
    }
}

TEST_F(WorkspacePlaybackTest, PlaySequenceKeepsPlayingWhereSpaceWouldPause) {
    ASSERT_TRUE(actions.trigger(ActionId::PlaySequence));
    ASSERT_TRUE(settle([this] { return workspace->playback().isPlaying(); }));
    output->takeMono(24000);
    // Triggered again half a second in: a toggle would pause here, as PlayPause does below.
    ASSERT_TRUE(actions.trigger(ActionId::PlaySequence));
    EXPECT_TRUE(workspace->playback().isPlaying());
    EXPECT_TRUE(output->isOpen());
    ASSERT_TRUE(actions.trigger(ActionId::PlayPause));
    EXPECT_FALSE(workspace->playback().isPlaying());
}

TEST_F(WorkspacePlaybackTest, ThePointerReadingDoesNotOutliveItsSequence) {
    // Read as time-expanded ten times, then a 384 kHz recording opens under a pointer that has not moved:
    // the old file frequency read with the new factor would be ten times off.
    workspace->view().pointerMove(at(1.0, 0.25));
    ASSERT_TRUE(workspace->view().interaction().hoverPoint);
    workspace->openFile("/rec/fast.wav");
    files.metadataCalls.back().answer(pcmMetadata(1, 384000, 384000));
    // Just the sample rate is awaited: the metadata announces 384000 frames, while autoRange
    // serves at most 192000.
    ASSERT_TRUE(settle([this] { return workspace->document().state().sampleRate == 384000; }));
    EXPECT_DOUBLE_EQ(workspace->playback().interpretationFactor(), 1.0);
    EXPECT_FALSE(workspace->view().interaction().hoverPoint);
    workspace->view().pointerMove(at(0.5, 0.25));
    ASSERT_TRUE(workspace->view().interaction().hoverPoint);
    // The reading is in file frequency within the new file's range, so no factor is applied: a
    // quarter down from the top is min + 0.75 * (max - min).
    EXPECT_NEAR(
        *workspace->view().interaction().hoverPoint->frequency,
        workspace->view().viewport().frequencyMin +
            0.75 * (workspace->view().viewport().frequencyMax - workspace->view().viewport().frequencyMin),
        1e-6);
}

} // namespace
} // namespace kolibra
