/*
 * Checks how pointer gestures on the graphs become selections, markers, seeks and zooms in
 * ViewState, and how that state is turned into overlay geometry and readout text. The gesture
 * tests share a fixture with a fixed view and a hand-driven frame queue: a drag move is only
 * stored when frames.run is called, so the order is press, move, frame, release, click. The
 * geometry and readout tests need no ViewState; they fill an input struct, call a free function
 * and compare fractions, pixels or strings.
 */
#include "shell/Translator.h"
#include "views/navigation/MeasurementReadout.h"
#include "views/navigation/ViewState.h"
#include "views/render/OverlayGeometry.h"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace kolibra {
namespace {

/** Display frames run only when the test says so. */
struct ManualFrames {
    std::vector<std::function<void()>> queued;
    ViewState::FrameScheduler scheduler() {
        // The scheduler keeps a pointer to this object, which must stay in place for as long as
        // the scheduler may be called.
        return [this](std::function<void()> callback) { queued.push_back(std::move(callback)); };
    }
    void run() {
        // The callbacks are taken out before they run. One that schedules another frame then adds
        // to the emptied queue and not to the vector being looped over, and it waits for the next
        // run.
        auto callbacks = std::move(queued);
        queued.clear();
        for (auto& callback : callbacks) {
            callback();
        }
    }
};

// One pixel is 1 ms across and 200 Hz down in this view, which makes the expected values easy to
// work out: x = 250 is 2 + 0.25 = 2.25 s, and y = 125 is 100000 - 125 * 200 = 75000 Hz.
class ViewStateTestBase : public ::testing::Test {
protected:
    ViewStateTestBase() {
        view.setFrameScheduler(frames.scheduler());
        // 10 s at 384 kHz, the view shows 1 s from 2 s and 0–100 kHz, in a box of 1000 × 500 pixels.
        view.setSequence(10.0, 384000);
        // The reset comes first because it puts the start back to 0 and fits the band to the
        // sample rate. After the two actions below it would undo them.
        view.dispatch(viewport_action::ResetSequence{1.0, 384000});
        view.dispatch(viewport_action::SetTime{2.0, 1.0});
        view.dispatch(viewport_action::SetFrequencies{0.0, 100000.0});
    }

    // The last point is the position in the window, shifted by (60, 120) from the one in the box,
    // so a test can tell which of the two was used.
    GraphPointer at(double x, double y, GraphKind graph = GraphKind::Spectrogram, int channel = 0) {
        return GraphPointer{graph, channel, QPointF(x, y), QSizeF(1000, 500), QPointF(x + 60, y + 120)};
    }

    // Plays a full mouse gesture. The frame runs before the release so that the move has been
    // stored, and the closing click shows whether a drag suppresses it.
    void drag(double x0, double y0, double x1, double y1, GraphKind graph = GraphKind::Spectrogram) {
        view.pointerDown(at(x0, y0, graph));
        view.pointerMove(at(x1, y1, graph));
        frames.run();
        view.pointerUp(at(x1, y1, graph));
        view.click(at(x1, y1, graph));
    }

    // Declared before the view, so it is built earlier and destroyed later than the view that
    // holds its scheduler.
    ManualFrames frames;
    ViewState view;
};

using ViewGestures = ViewStateTestBase;

TEST_F(ViewGestures, PointerPositionGivesFileTimeAndFrequency) {
    const GraphPoint p = view.pointAt(at(250, 125));
    EXPECT_DOUBLE_EQ(p.time, 2.25);
    EXPECT_DOUBLE_EQ(*p.frequency, 75000.0);
    EXPECT_NEAR(*view.pointAt(at(250, 900)).frequency, 0.0, 0.2); // clamped just above the bottom
    // The vertical axis of an oscillogram is not a frequency, so the point carries only a time.
    EXPECT_FALSE(view.pointAt(at(250, 125, GraphKind::Waveform)).frequency);
}

// The threshold lies between the two: a move of 5 pixels still counts as a click, one of 6 makes a
// selection.
TEST_F(ViewGestures, FivePixelsIsAClickAndSixASelection) {
    drag(100, 100, 105, 100);
    EXPECT_FALSE(view.selection().temporalSelection);
    EXPECT_DOUBLE_EQ(*view.selection().selectionMarker, 2.105); // the click went through
    EXPECT_EQ(view.selection().selectionChannel, 0);

    // Starts with the marker from the first part still set, so the check below proves that a
    // selection removes it.
    drag(100, 100, 106, 100);
    ASSERT_TRUE(view.selection().temporalSelection);
    const TemporalSelection& s = *view.selection().temporalSelection;
    EXPECT_DOUBLE_EQ(s.start, 2.1);
    EXPECT_NEAR(s.end, 2.106, 1e-12);
    EXPECT_EQ(s.channel, 0);
    EXPECT_FALSE(s.hasBand());                      // navigate mode
    EXPECT_FALSE(view.selection().selectionMarker); // cleared, and the click was suppressed
}

TEST_F(ViewGestures, ADragLeftwardsAndPastTheBoxIsClamped) {
    // The drag ends left of where it began and outside the box. The ends are put in order and x =
    // -50 is held at 0, which gives 2.0 to 2.3 s.
    drag(300, 100, -50, 100);
    ASSERT_TRUE(view.selection().temporalSelection);
    EXPECT_DOUBLE_EQ(view.selection().temporalSelection->start, 2.0);
    EXPECT_DOUBLE_EQ(view.selection().temporalSelection->end, 2.3);
}

TEST_F(ViewGestures, MeasureModeDragsMakeBandSelections) {
    view.selectMode(PointerMode::Measure);
    drag(100, 100, 300, 103); // within 5 pixels vertically: the whole view band
    ASSERT_TRUE(view.selection().temporalSelection);
    EXPECT_DOUBLE_EQ(*view.selection().temporalSelection->frequencyMin, 0.0);
    EXPECT_DOUBLE_EQ(*view.selection().temporalSelection->frequencyMax, 100000.0);

    // Frequency falls as y grows: y = 100 is 80 kHz and y = 300 is 40 kHz, so the lower end of the
    // drag gives the minimum.
    drag(100, 100, 300, 300);
    const TemporalSelection& s = *view.selection().temporalSelection;
    EXPECT_DOUBLE_EQ(*s.frequencyMin, 40000.0);
    EXPECT_DOUBLE_EQ(*s.frequencyMax, 80000.0);

    drag(100, 100, 300, 300, GraphKind::Waveform); // no band on an oscillogram
    EXPECT_FALSE(view.selection().temporalSelection->hasBand());
}

TEST_F(ViewGestures, AHandleDragMovesOneBoundaryAndKeepsTheBand) {
    view.selectMode(PointerMode::Measure);
    // The edges now lie at x = 100 and x = 300, and the band covers y = 100 to 300. The handles
    // react a few pixels off an edge, here 2 and 4, but only at the height of the band.
    drag(100, 100, 300, 300);
    ASSERT_EQ(view.handleAt(at(302, 200)), DragState::Kind::End);
    EXPECT_FALSE(view.handleAt(at(302, 20))); // above the band
    EXPECT_EQ(view.handleAt(at(96, 200)), DragState::Kind::Start);
    EXPECT_FALSE(view.handleAt(at(200, 200)));

    // A handle drag starts with handleDown in place of pointerDown and names the boundary to move.
    // Moves, frames and the release then go through the same calls as a new selection.
    view.handleDown(at(300, 200), DragState::Kind::End);
    view.pointerMove(at(500, 200));
    frames.run();
    view.pointerUp(at(500, 200));
    const TemporalSelection& s = *view.selection().temporalSelection;
    EXPECT_DOUBLE_EQ(s.start, 2.1);
    EXPECT_DOUBLE_EQ(s.end, 2.5);
    EXPECT_DOUBLE_EQ(*s.frequencyMin, 40000.0);
    EXPECT_DOUBLE_EQ(*s.frequencyMax, 80000.0);
}

TEST_F(ViewGestures, WhileTheHeterodyneListensTheSpectrogramHasNoHandlesToDrag) {
    // Made in navigate mode, so the selection has no band and its edges can be gripped at y = 250
    // as well.
    drag(100, 100, 300, 300);
    ASSERT_EQ(view.handleAt(at(300, 250)), DragState::Kind::End);
    view.setHeterodyne(40000.0);
    EXPECT_FALSE(view.handleAt(at(300, 250))) << "a press on the edge tunes";
    EXPECT_EQ(view.handleAt(at(300, 250, GraphKind::Waveform)), DragState::Kind::End)
        << "the oscillogram keeps its handles";
    // The selection itself was not touched by listening, so its handles return as soon as it
    // stops.
    view.setHeterodyne(std::nullopt);
    EXPECT_EQ(view.handleAt(at(300, 250)), DragState::Kind::End);
}

TEST_F(ViewGestures, DragMovesAreCommittedOncePerFrame) {
    int changes = 0;
    QObject::connect(&view, &ViewState::interactionChanged, [&] { ++changes; });
    view.pointerDown(at(100, 100));
    // Nine moves from x = 110 to x = 190 ask for a single frame, and only the last position is
    // stored when it runs.
    for (int x = 110; x < 200; x += 10) {
        view.pointerMove(at(x, 100));
    }
    EXPECT_EQ(frames.queued.size(), 1u);
    EXPECT_DOUBLE_EQ(view.interaction().drag->currentX, 100.0); // not committed yet
    frames.run();
    // The drag jumps from 100 straight to 190; the positions between are dropped.
    EXPECT_DOUBLE_EQ(view.interaction().drag->currentX, 190.0);
    EXPECT_NEAR(view.interaction().drag->currentTime, 2.19, 1e-12);
    view.pointerMove(at(250, 100));
    EXPECT_EQ(frames.queued.size(), 1u); // a new frame for the next move
    EXPECT_GT(changes, 0);
}

// In measure mode a click places the start of a measurement, here 2.5 s and 50 kHz at the middle
// of the box, and leaves the marker alone.
TEST_F(ViewGestures, MeasureModeClickSetsTheReferencePoint) {
    view.selectMode(PointerMode::Measure);
    view.pointerDown(at(500, 250));
    view.pointerUp(at(500, 250));
    view.click(at(500, 250));
    ASSERT_TRUE(view.interaction().measurementStart);
    EXPECT_DOUBLE_EQ(view.interaction().measurementStart->time, 2.5);
    EXPECT_DOUBLE_EQ(*view.interaction().measurementStart->frequency, 50000.0);
    EXPECT_EQ(view.interaction().measurementGraph, GraphKind::Spectrogram);
    EXPECT_FALSE(view.selection().selectionMarker);

    view.selectMode(PointerMode::Navigate); // a mode change clears the marks
    EXPECT_FALSE(view.interaction().measurementStart);
}

TEST_F(ViewGestures, NavigateClickSeeksAndLeavingHidesTheTooltip) {
    // No seek gives a negative time, so -1 shows that the signal never came.
    double sought = -1;
    QObject::connect(&view, &ViewState::seekRequested, [&](double t) { sought = t; });
    // With no button down the move takes effect at once: no frame is run before the tooltip is
    // checked, unlike in a drag.
    view.pointerMove(at(400, 10, GraphKind::Waveform, 1));
    ASSERT_TRUE(view.interaction().selectionTooltip);
    EXPECT_EQ(view.interaction().selectionTooltip->windowPosition, QPointF(460, 130));
    view.click(at(400, 10, GraphKind::Waveform, 1));
    EXPECT_DOUBLE_EQ(sought, 2.4);
    EXPECT_EQ(view.selection().selectionChannel, 1);
    view.pointerLeave(GraphKind::Waveform);
    EXPECT_FALSE(view.interaction().selectionTooltip);
    EXPECT_TRUE(view.interaction().hoverPoint); // the hover point keeps its last value
}

// The view takes over the time and the band of the selection, then drops the selection, which
// would otherwise fill the whole view.
TEST_F(ViewGestures, ZoomingToTheSelectionTakesItsBand) {
    view.selectMode(PointerMode::Measure);
    drag(100, 100, 300, 300);
    view.zoomTemporalSelection();
    EXPECT_DOUBLE_EQ(view.viewport().start, 2.1);
    EXPECT_NEAR(view.viewport().duration, 0.2, 1e-12);
    EXPECT_DOUBLE_EQ(view.viewport().frequencyMin, 40000.0);
    EXPECT_DOUBLE_EQ(view.viewport().frequencyMax, 80000.0);
    EXPECT_FALSE(view.selection().temporalSelection);
}

TEST_F(ViewGestures, ZoomAndShiftStayInsideTheSequence) {
    // The factor doubles the duration from 1 to 2 s. The view was centred on 2.5 s, so it now
    // starts at 1.5 s.
    view.zoom(ViewState::zoomOutFactor);
    EXPECT_DOUBLE_EQ(view.viewport().duration, 2.0);
    EXPECT_DOUBLE_EQ(view.viewport().start, 1.5); // around the centre: playback at 0 is outside
    // A shift moves by one view duration: 1.5 + 2 = 3.5 s.
    view.shiftViewport(+1);
    EXPECT_DOUBLE_EQ(view.viewport().start, 3.5);
    for (int i = 0; i < 10; ++i) {
        view.shiftViewport(+1);
    }
    // The last start that keeps the view inside the sequence is 10 - 2 = 8 s, however often it is
    // shifted.
    EXPECT_DOUBLE_EQ(view.viewport().start, 8.0);
    view.resetView();
    EXPECT_DOUBLE_EQ(view.viewport().duration, 10.0);
    // The full band ends at half the sample rate, 384000 / 2.
    EXPECT_DOUBLE_EQ(view.viewport().frequencyMax, 192000.0);
}

TEST(OverlayGeometry, SelectionBoxFollowsTheDragThenTheSelection) {
    OverlayInputs in;
    in.viewport = {2.0, 1.0, 0.0, 100000.0};
    in.boxSize = QSizeF(1000, 500);
    EXPECT_FALSE(selectionBoxFraction(in));

    in.selection.temporalSelection = TemporalSelection{2.25, 2.5, 0, 25000.0, 75000.0};
    EXPECT_EQ(*selectionBoxFraction(in), QRectF(QPointF(0.25, 0.25), QPointF(0.5, 0.75)));
    in.graph = GraphKind::Waveform;
    // On an oscillogram the band is ignored and the box takes the full height.
    EXPECT_EQ(*selectionBoxFraction(in), QRectF(QPointF(0.25, 0.0), QPointF(0.5, 1.0)));
    in.channel = 1; // another lane
    EXPECT_FALSE(selectionBoxFraction(in));

    in.channel = 0;
    in.graph = GraphKind::Spectrogram;
    in.interaction.mode = PointerMode::Measure;
    // The drag runs from (600, 400) to (200, 100) in a box of 1000 × 500, so the ordered box is
    // 0.2 to 0.6 across and 0.2 to 0.8 down. It wins over the finished selection that is still
    // set.
    in.interaction.drag =
        DragState{GraphKind::Spectrogram, 0, DragState::Kind::Create, 600, 400, 200, 100, 2.6, 2.2};
    EXPECT_EQ(*selectionBoxFraction(in), QRectF(QPointF(0.2, 0.2), QPointF(0.6, 0.8)));
    EXPECT_FALSE(handleSpan(in)); // no handles during a drag
    // The same drag in navigate mode selects time only.
    in.interaction.mode = PointerMode::Navigate;
    EXPECT_EQ(*selectionBoxFraction(in), QRectF(QPointF(0.2, 0.0), QPointF(0.6, 1.0)));
}

TEST(OverlayGeometry, MarkerCrossAndTooltipPlacement) {
    OverlayInputs in;
    in.viewport = {2.0, 1.0, 0.0, 100000.0};
    in.selection.selectionMarker = 2.5;
    EXPECT_DOUBLE_EQ(*markerFraction(in), 0.5);
    // The marker belongs to one channel and is not drawn in the lane of another.
    in.selection.selectionChannel = 1;
    EXPECT_FALSE(markerFraction(in));

    in.interaction.measurementStart = GraphPoint{2.75, 20000.0};
    in.interaction.measurementGraph = GraphKind::Spectrogram;
    // 2.75 s is three quarters into the view, and 20 kHz of 100 kHz lies 0.8 from the top.
    EXPECT_EQ(*measurementCrossFraction(in), QPointF(0.75, 0.8));
    in.graph = GraphKind::Waveform;
    EXPECT_FALSE(measurementCrossFraction(in));

    // The tip normally sits 12 pixels up and left of the pointer: 500 - 120 - 12 = 368 and 250 -
    // 40 - 12 = 198. Without room there it goes 12 pixels down and right, so (50, 30) gives (62,
    // 42). In a box smaller than the tip it stays 4 pixels from the top left corner.
    const QSizeF box(1000, 500);
    const QSizeF tip(120, 40);
    EXPECT_EQ(placeMeasurementTooltip(QPointF(500, 250), tip, box), QPointF(368, 198)); // up and left
    EXPECT_EQ(placeMeasurementTooltip(QPointF(50, 30), tip, box), QPointF(62, 42));     // flipped
    EXPECT_EQ(placeMeasurementTooltip(QPointF(990, 495), QSizeF(120, 40), QSizeF(100, 30)), QPointF(4, 4));
}

TEST(OverlayGeometry, NavigatorWindowAndDrag) {
    EXPECT_EQ(navigatorWindow({25.0, 50.0, 0, 0}, 100.0, 800.0), (NavigatorWindow{200.0, 400.0}));
    // In proportion the window would be about 0.002 pixels wide, so a least width of 7 applies.
    EXPECT_EQ(navigatorWindow({50.0, 0.01, 0, 0}, 3600.0, 800.0).width, 7.0);
    // 80 of 800 pixels stand for 10 of 100 s, so the start moves from 25 to 35. The two longer
    // drags stop at 100 - 50 = 50 and at 0.
    EXPECT_DOUBLE_EQ(draggedViewStart(25.0, 80.0, 800.0, 100.0, 50.0), 35.0);
    EXPECT_DOUBLE_EQ(draggedViewStart(25.0, 800.0, 800.0, 100.0, 50.0), 50.0);
    EXPECT_DOUBLE_EQ(draggedViewStart(25.0, -800.0, 800.0, 100.0, 50.0), 0.0);
}

TEST(MeasurementReadoutTest, ShowsHoverSelectionAndMeasurement) {
    const Translator english(Language::En);
    ReadoutInputs in;
    in.currentTime = 1.25;
    in.totalDuration = 5.0;
    // The factor divides times and multiplies frequencies: 1.25 s is shown as 0.125 s, and 4000 Hz
    // below as 40 kHz.
    in.factor = 10.0;
    MeasurementReadout r = measurementReadout(in, english);
    EXPECT_EQ(r.position, QStringLiteral("00:00.125 / 00:00.500"));
    ASSERT_EQ(r.items.size(), 2u);
    EXPECT_EQ(r.items[0], (ReadoutItem{"Cursor:", "—"}));
    EXPECT_FALSE(r.showClear);

    in.interaction.hoverPoint = GraphPoint{1.0, 4000.0};
    in.interaction.measurementStart = GraphPoint{0.5, 3000.0};
    r = measurementReadout(in, english);
    ASSERT_EQ(r.items.size(), 4u);
    EXPECT_EQ(r.items[0].value, QStringLiteral("00:00.10000"));
    EXPECT_EQ(r.items[1].value, QStringLiteral("40.00 kHz"));
    // Differences are scaled too: 0.5 s becomes 50 ms and 1000 Hz becomes 10 kHz.
    EXPECT_EQ(r.items[2], (ReadoutItem{"Duration Δt:", "50.00 ms"}));
    EXPECT_EQ(r.items[3], (ReadoutItem{"Bandwidth Δf:", "10.00 kHz"}));
    EXPECT_TRUE(r.showClear);

    in.interaction.hoverPoint = GraphPoint{1.0, std::nullopt}; // over an oscillogram
    EXPECT_EQ(measurementReadout(in, english).items[3].value, QStringLiteral("—"));

    // The measurement start is still set, but a selection takes the third and fourth items for
    // itself.
    in.selection.temporalSelection = TemporalSelection{1.0, 2.0, std::nullopt, std::nullopt, std::nullopt};
    r = measurementReadout(in, english);
    EXPECT_EQ(r.items[2], (ReadoutItem{"Selection:", "00:00.10000 to 00:00.20000"}));
    EXPECT_EQ(r.items[3], (ReadoutItem{"Selection duration:", "100.00 ms"}));
}

} // namespace
} // namespace kolibra
