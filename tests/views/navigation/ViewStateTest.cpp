/*
 * Checks the arithmetic under the view: reducers that turn an old viewport or selection and an
 * action into a new one, the choice and naming of channel lanes, and the formatting of times and
 * frequencies. These parts are called directly with values and hold no state between calls. The
 * last test sends actions through ViewState and checks that each reaches the right reducer result
 * and is announced by the matching signal, with the action's name as argument.
 */
#include "views/navigation/ViewState.h"

#include "views/navigation/DisplayFormat.h"
#include "views/navigation/Lanes.h"
#include "views/navigation/SelectionState.h"
#include "views/navigation/Viewport.h"

#include <QSignalSpy>
#include <cmath>
#include <gtest/gtest.h>

using namespace kolibra;
namespace va = kolibra::viewport_action;

namespace {

// Compares field by field, so a failure names the field that is off. At values such as 24000 the
// tolerance is smaller than the spacing of doubles, so those frequencies have to match exactly.
void expectViewport(const Viewport& actual, const Viewport& expected) {
    EXPECT_NEAR(actual.start, expected.start, 1e-12);
    EXPECT_NEAR(actual.duration, expected.duration, 1e-12);
    EXPECT_NEAR(actual.frequencyMin, expected.frequencyMin, 1e-12);
    EXPECT_NEAR(actual.frequencyMax, expected.frequencyMax, 1e-12);
}

} // namespace

TEST(ViewportReducer, Zoom) {
    // A Zoom holds the factor on the duration, the total duration, the anchor time and the
    // shortest duration allowed.
    const Viewport view{10, 2, 0, 24000};
    // The anchor keeps its relative place: 11.5 is at 3/4 of [10, 12].
    expectViewport(reduceViewport(view, va::Zoom{0.5, 60, 11.5, 0.001}), {10.75, 1, 0, 24000});
    // An anchor outside the window zooms around the centre.
    expectViewport(reduceViewport(view, va::Zoom{0.5, 60, 30, 0.001}), {10.5, 1, 0, 24000});
    // Never shorter than the minimum duration.
    expectViewport(reduceViewport({1, 0.0015, 0, 0}, va::Zoom{0.5, 60, 1, 0.001}), {1, 0.001, 0, 0});
    // Zoom out stops at the total duration and never starts before 0.
    expectViewport(reduceViewport({1, 4, 0, 0}, va::Zoom{2, 5, 1, 0.001}), {0, 5, 0, 0});
    // The anchor 58 is the right edge and stays there: 58 - 16 = 42. With the anchor at the left
    // edge, as in the next case, the start would stay at 50 but is limited to 60 - 16 = 44.
    expectViewport(reduceViewport({50, 8, 0, 0}, va::Zoom{2, 60, 58, 0.001}), {42, 16, 0, 0});
    expectViewport(reduceViewport({50, 8, 0, 0}, va::Zoom{2, 60, 50, 0.001}), {44, 16, 0, 0});
    // A duration of 0 counts as the whole sequence; a total of 0 changes nothing.
    expectViewport(reduceViewport({0, 0, 0, 0}, va::Zoom{0.5, 8, 0, 0.001}), {0, 4, 0, 0});
    expectViewport(reduceViewport(view, va::Zoom{0.5, 0, 11, 0.001}), view);
}

// A shift moves by one view duration. From 8 that would be 10, but a 2 s view in a 9 s sequence
// can start at 7 at the latest.
TEST(ViewportReducer, ShiftStaysInsideTheSequence) {
    const Viewport view{8, 2, 0, 0};
    expectViewport(reduceViewport(view, va::Shift{1, 9}), {7, 2, 0, 0});
    expectViewport(reduceViewport(view, va::Shift{-1, 9}), {6, 2, 0, 0});
    expectViewport(reduceViewport({1, 2, 0, 0}, va::Shift{-1, 9}), {0, 2, 0, 0});
    // A view longer than the sequence has no room to move; its start stays at 0 and does not
    // become 9 - 20.
    expectViewport(reduceViewport({0, 20, 0, 0}, va::Shift{1, 9}), {0, 20, 0, 0});
}

TEST(ViewportReducer, ResetSequenceClampsTheBand) {
    // The first two fields are the stored band, the last two what is left of it after the reset.
    struct Case {
        double min, max, sampleRate, expectedMin, expectedMax;
    };
    const Case cases[] = {
        {0, 0, 48000, 0, 24000},         // a stored maximum of 0 means Nyquist
        {30000, 0, 48000, 23999, 24000}, // a minimum above Nyquist keeps 1 Hz of band
        {1000, 90000, 48000, 1000, 24000},
        {5000, 6000, 48000, 5000, 6000},
        {5000, 4000, 48000, 5000, 5001},
        {100, 200, 0, 0, 0},
        {0.2, 0, 1, 0, 0.5}, // a Nyquist below 1 Hz leaves a gap of Nyquist
    };
    for (const Case& c : cases) {
        // The old start of 7 and duration of 3 must leave no trace: each case expects 0 and 2.5.
        // Where the band is empty or reversed, the maximum is raised, as in 5000 to 4000 giving
        // 5000 to 5001.
        const Viewport out = reduceViewport({7, 3, c.min, c.max}, va::ResetSequence{2.5, c.sampleRate});
        expectViewport(out, {0, 2.5, c.expectedMin, c.expectedMax});
    }
}

TEST(ViewportReducer, FitDurationAndResets) {
    // A shorter total shortens the view and moves it back inside.
    expectViewport(reduceViewport({4, 10, 0, 30000}, va::FitDuration{6, 48000}), {0, 6, 0, 24000});
    // A longer total keeps the view duration.
    expectViewport(reduceViewport({4, 2, 100, 0}, va::FitDuration{60, 48000}), {4, 2, 100, 24000});
    // A duration of 0 takes the whole total. The minimum is only capped at Nyquist here, so
    // minimum and maximum may meet, unlike after ResetSequence, which keeps a gap.
    expectViewport(reduceViewport({4, 0, 30000, 0}, va::FitDuration{3, 48000}), {0, 3, 24000, 24000});
    // A negative total counts as 0, while the band is still set from the sample rate.
    expectViewport(reduceViewport({4, 2, 0, 0}, va::FitDuration{-1, 48000}), {0, 0, 0, 24000});

    // Reset opens the full band, whereas ShowSequence shows the same time span and keeps the band.
    expectViewport(reduceViewport({4, 2, 300, 900}, va::Reset{30, 96000}), {0, 30, 0, 48000});
    expectViewport(reduceViewport({4, 2, 300, 900}, va::ShowSequence{30}), {0, 30, 300, 900});
    expectViewport(reduceViewport({4, 2, 300, 900}, va::SetTime{1, 5}), {1, 5, 300, 900});
    // The plain setters store what they are given, even a negative duration; limits are the
    // business of the other actions.
    expectViewport(reduceViewport({4, 2, 300, 900}, va::SetDuration{-3}), {4, -3, 300, 900});
    expectViewport(reduceViewport({4, 2, 300, 900}, va::SetFrequencies{1, 2}), {4, 2, 1, 2});
    expectViewport(reduceViewport(reduceViewport({}, va::SetFrequencyMin{7}), va::SetFrequencyMax{9}),
                   {0, 0, 7, 9});
    EXPECT_EQ(actionType(va::ResetSequence{}), "reset-sequence");
    EXPECT_EQ(actionType(va::SetFrequencyMin{}), "set-frequency-min");
}

TEST(ViewportReducer, DerivedValues) {
    EXPECT_DOUBLE_EQ(visibleEnd({9, 2, 0, 0}, 10), 10);
    EXPECT_DOUBLE_EQ(visibleEnd({2, 2, 0, 0}, 10), 4);
    // Zooming out is possible as soon as time or band shows less than everything: a minimum of 1
    // Hz or a maximum of 23000 is enough.
    EXPECT_FALSE(canZoomOut({0, 10, 0, 24000}, 10, 48000));
    EXPECT_TRUE(canZoomOut({0, 5, 0, 24000}, 10, 48000));
    EXPECT_TRUE(canZoomOut({0, 10, 1, 24000}, 10, 48000));
    EXPECT_TRUE(canZoomOut({0, 10, 0, 23000}, 10, 48000));
}

TEST(SelectionReducer, SetsAndClears) {
    const TemporalSelection band{1, 2, 0, 1000, 5000};
    SelectionState s = reduceSelection({}, selection_action::SetRange{band});
    s = reduceSelection(s, selection_action::SetMarker{1.5});
    s = reduceSelection(s, selection_action::SetChannel{1});
    EXPECT_EQ(s, (SelectionState{band, 1.5, 1}));
    EXPECT_TRUE(s.temporalSelection->hasBand());
    // An empty SetRange removes only the range; the marker and the channel stay until Clear.
    EXPECT_EQ(reduceSelection(s, selection_action::SetRange{}), (SelectionState{std::nullopt, 1.5, 1}));
    EXPECT_EQ(reduceSelection(s, selection_action::Clear{}), SelectionState{});
}

TEST(Lanes, VisibleChannelsAndLabels) {
    // Reduces the entries to their channel numbers, so that these checks do not depend on other
    // fields.
    const auto channels = [](const std::vector<ChannelEntry>& entries) {
        std::vector<int> out;
        for (const ChannelEntry& e : entries) {
            out.push_back(e.channel);
        }
        return out;
    };
    EXPECT_EQ(channels(visibleChannelEntries(2, true, true)), (std::vector<int>{0, 1}));
    EXPECT_EQ(channels(visibleChannelEntries(2, false, true)), (std::vector<int>{1}));
    // The two flags switch channels 0 and 1 only. Channels from 2 on are shown even when both
    // flags are off.
    EXPECT_EQ(channels(visibleChannelEntries(4, false, false)), (std::vector<int>{2, 3}));
    EXPECT_EQ(channels(visibleChannelEntries(1, true, false)), (std::vector<int>{0}));
    EXPECT_TRUE(visibleChannelEntries(0, true, true).empty());

    // An entry holds the channel, the lane and the label. Lanes are counted over the visible
    // channels, so with the left one hidden channel 1 moves to lane 0. The label follows the
    // channel and the total count, which is why that count is passed separately.
    EXPECT_EQ(panelEntries(visibleChannelEntries(1, true, true), 1),
              (std::vector<PanelEntry>{{0, 0, "Mono"}}));
    EXPECT_EQ(panelEntries(visibleChannelEntries(3, false, true), 3),
              (std::vector<PanelEntry>{{1, 0, "Droit"}, {2, 1, "Canal 3"}}));
    EXPECT_EQ(panelEntries(visibleChannelEntries(2, true, true), 2),
              (std::vector<PanelEntry>{{0, 0, "Gauche"}, {1, 1, "Droit"}}));
}

TEST(DisplayFormat, TimesFrequenciesAndDurations) {
    struct TimeCase {
        double t, factor;
        bool precise;
        const char* text;
    };
    // Minutes are not carried into hours: 3725.25 s is 62:05.250. Three decimals are rounded, so
    // 0.0125 gives .013, and precise asks for five. A NaN time or a factor of 0 prints as zero.
    const TimeCase times[] = {
        {75.5, 1, false, "01:15.500"},    {1.0, 10, true, "00:00.10000"},  {0, 1, false, "00:00.000"},
        {3725.25, 1, false, "62:05.250"}, {0.0125, 1, false, "00:00.013"}, {NAN, 1, true, "00:00.000"},
        {1, 0, false, "00:00.000"},
    };
    for (const TimeCase& c : times) {
        EXPECT_EQ(displayTime(c.t, c.factor, c.precise), c.text) << c.t;
    }
    EXPECT_EQ(displayFrequency(4000, 10), "40.00 kHz");
    EXPECT_EQ(displayFrequency(1500, 1), "1.50 kHz");
    // The unit is chosen before rounding: 999.5 is below 1000, so it stays in Hz and then rounds
    // to 1000.
    EXPECT_EQ(displayFrequency(999.5, 1), "1000 Hz");
    EXPECT_EQ(displayFrequency(440.4, 1), "440 Hz");
    // A small negative value must not print as -0.
    EXPECT_EQ(displayFrequency(-0.2, 1), "0 Hz");
    EXPECT_EQ(displayFrequency(std::nullopt, 1), "—");
    EXPECT_EQ(displayDurationMs(0.0125, 1), "12.50 ms");
    EXPECT_EQ(displayDurationMs(0.5, 10), "50.00 ms");
}

TEST(ViewState, DispatchesAndNotifies) {
    ViewState view;
    // The spies are attached before the first action, as they record only what is emitted after
    // that.
    QSignalSpy viewport(&view, &ViewState::viewportChanged);
    QSignalSpy selection(&view, &ViewState::selectionChanged);
    view.dispatch(va::ResetSequence{3, 48000});
    view.dispatch(va::Zoom{0.5, 3, 0, 0.001});
    view.dispatch(selection_action::SetMarker{1.25});
    // Halving 3 s around the anchor 0 keeps the start and leaves 1.5 s.
    expectViewport(view.viewport(), {0, 1.5, 0, 24000});
    EXPECT_EQ(view.selection().selectionMarker, 1.25);
    // Still two after three actions: setting a marker does not announce a viewport change.
    ASSERT_EQ(viewport.count(), 2);
    EXPECT_EQ(viewport.at(1).at(0).toString(), "zoom");
    ASSERT_EQ(selection.count(), 1);
    EXPECT_EQ(selection.at(0).at(0).toString(), "set-marker");
}
