#include "calls/workspace/CallGeometry.h"

#include <gtest/gtest.h>
#include <vector>

namespace kolibra {
namespace {

Call call(double start, double end, double low, double high, int channel = 0) {
    Call c;
    c.channel = channel;
    c.start = start;
    c.end = end;
    c.lowFrequency = low;
    c.highFrequency = high;
    return c;
}

void expectRect(const QRectF& actual, const QRectF& expected) {
    EXPECT_NEAR(actual.left(), expected.left(), 1e-9);
    EXPECT_NEAR(actual.top(), expected.top(), 1e-9);
    EXPECT_NEAR(actual.right(), expected.right(), 1e-9);
    EXPECT_NEAR(actual.bottom(), expected.bottom(), 1e-9);
}

// A view of 1 s from 2 s, 0 to 100 kHz: x = (t - 2) / 1, y = (100 kHz - f) / 100 kHz.
const Viewport view{2.0, 1.0, 0.0, 100'000.0};

TEST(CallBoxes, AreTheCallsOfTheLaneTheViewShows) {
    const std::vector<Call> calls = {
        call(1.0, 1.5, 20'000, 60'000),    // before the view
        call(1.9, 2.1, 40'000, 80'000),    // across its start: shown in part
        call(2.5, 2.6, 25'000, 50'000),    // inside
        call(2.5, 2.6, 25'000, 50'000, 1), // the other channel's lane
        call(2.7, 2.8, 120'000, 140'000),  // above the band
        call(3.2, 3.3, 20'000, 40'000),    // after the view
    };
    const std::vector<CallBox> boxes = visibleCallBoxes(calls, 1.0, view, 0);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].index, 1);
    expectRect(boxes[0].fraction, QRectF(QPointF(-0.1, 0.2), QPointF(0.1, 0.6)));
    EXPECT_EQ(boxes[1].index, 2);
    expectRect(boxes[1].fraction, QRectF(QPointF(0.5, 0.5), QPointF(0.6, 0.75)));
    EXPECT_EQ(visibleCallBoxes(calls, 1.0, view, 1).size(), 1u);
    EXPECT_TRUE(visibleCallBoxes(calls, 1.0, Viewport{}, 0).empty());
}

// A time-expanded file (×10): a call at real 0.25 s and 40 kHz sits at file 2.5 s and 4 kHz.
TEST(CallBoxes, PlaceTimeExpandedCallsAtTheirFileTimeAndFrequency) {
    const std::vector<Call> calls = {call(0.25, 0.26, 20'000, 40'000)};
    const std::vector<CallBox> boxes = visibleCallBoxes(calls, 10.0, Viewport{2.0, 1.0, 0.0, 10'000.0}, 0);
    ASSERT_EQ(boxes.size(), 1u);
    expectRect(boxes[0].fraction, QRectF(QPointF(0.5, 0.6), QPointF(0.6, 0.8)));
}

TEST(CallSelection, IsTheCallsTimeRangeOnItsChannel) {
    const std::vector<Call> calls = {call(0.1, 0.2, 0, 1), call(0.3, 0.35, 0, 1, 1)};
    const TemporalSelection selection = callSelection(calls[1], 10.0);
    EXPECT_DOUBLE_EQ(selection.start, 3.0);
    EXPECT_DOUBLE_EQ(selection.end, 3.5);
    EXPECT_EQ(selection.channel, 1);
    EXPECT_FALSE(selection.hasBand());
    EXPECT_EQ(selectedCallIndex(calls, 10.0, selection), 1);

    // Only the very call: not the same range on another channel, nor with a band, nor another range.
    TemporalSelection other = selection;
    other.channel = 0;
    EXPECT_EQ(selectedCallIndex(calls, 10.0, other), std::nullopt);
    other = selection;
    other.frequencyMin = 1.0;
    other.frequencyMax = 2.0;
    EXPECT_EQ(selectedCallIndex(calls, 10.0, other), std::nullopt);
    other = selection;
    other.end = 3.6;
    EXPECT_EQ(selectedCallIndex(calls, 10.0, other), std::nullopt);
    EXPECT_EQ(selectedCallIndex(calls, 10.0, std::nullopt), std::nullopt);
}

TEST(CallStepping, GoesFromTheCurrentCallOrFromATime) {
    const std::vector<Call> calls = {call(0.1, 0.2, 0, 1), call(0.5, 0.6, 0, 1), call(0.9, 1.0, 0, 1)};
    const struct {
        std::optional<int> current;
        double time;
        int direction;
        std::optional<int> expected;
    } cases[] = {
        {0, 0.0, 1, 1},
        {2, 0.0, 1, std::nullopt},  // past the last call
        {0, 0.7, -1, std::nullopt}, // before the first: the current call counts, not the time
        {2, 0.0, -1, 1},
        {std::nullopt, 0.0, 1, 0},
        {std::nullopt, 0.5, 1, 1},  // a call starting at the time is the next one...
        {std::nullopt, 0.5, -1, 0}, // ...and not the previous one
        {std::nullopt, 0.7, -1, 1},
        {std::nullopt, 0.95, 1, std::nullopt},
        {std::nullopt, 0.05, -1, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(steppedCallIndex(calls, 1.0, c.current, c.time, c.direction), c.expected)
            << c.current.value_or(-1) << " " << c.time << " " << c.direction;
    }
    // Times are file times: a time-expanded file's call at real 0.5 s starts at file 5 s.
    EXPECT_EQ(steppedCallIndex(calls, 10.0, std::nullopt, 4.0, 1), 1);
    EXPECT_EQ(steppedCallIndex({}, 1.0, std::nullopt, 0.0, 1), std::nullopt);
}

TEST(ViewShowing, MovesTheViewOnlyWhenTheRangeIsNotInIt) {
    const Viewport v{2.0, 1.0, 0.0, 1.0};
    const struct {
        double start, end;
        std::optional<ViewSpan> expected;
    } cases[] = {
        {2.2, 2.4, std::nullopt},       // shown already
        {5.0, 5.2, ViewSpan{4.6, 1.0}}, // centred, same duration
        {2.9, 3.1, ViewSpan{2.5, 1.0}}, // shown in part
        {0.0, 0.1, ViewSpan{0.0, 1.0}}, // not before the start
        {9.8, 9.9, ViewSpan{9.0, 1.0}}, // nor past the end
        {4.0, 5.6, ViewSpan{3.8, 2.0}}, // too long for the view: a wider one
    };
    for (const auto& c : cases) {
        const std::optional<ViewSpan> span = viewShowing(v, 10.0, c.start, c.end);
        ASSERT_EQ(span.has_value(), c.expected.has_value()) << c.start;
        if (span) {
            EXPECT_NEAR(span->start, c.expected->start, 1e-9) << c.start;
            EXPECT_NEAR(span->duration, c.expected->duration, 1e-9) << c.start;
        }
    }
    // Never longer than the sequence.
    EXPECT_EQ(viewShowing(v, 3.0, 0.0, 2.9), (ViewSpan{0.0, 3.0}));
}

} // namespace
} // namespace kolibra
