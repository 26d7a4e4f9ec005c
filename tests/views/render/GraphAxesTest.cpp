#include "views/render/GraphAxes.h"

#include "views/render/CanvasSize.h"

#include <gtest/gtest.h>

namespace kolibra {
namespace {

TEST(CanvasSize, DevicePixelsWithFloorAndCap) {
    struct Case {
        QSizeF box;
        double ratio;
        double cap;
        QSize expected;
    };
    const Case cases[] = {
        {{2000, 1000}, 1, kSpectrogramPixelCap, {1414, 707}},
        {{1000, 500}, 2, kSpectrogramPixelCap, {1414, 707}},
        {{1000, 500}, 2, 0, {2000, 1000}}, // explicit sizes and oscillograms: no cap
        {{800, 400}, 1.25, kSpectrogramPixelCap, {1000, 500}},
        {{100.7, 50.9}, 1.5, kSpectrogramPixelCap, {151, 76}},
        {{0, 0}, 1, kSpectrogramPixelCap, {1, 1}},
        {{300, 200}, 0, kSpectrogramPixelCap, {300, 200}}, // no ratio given: 1
        {{1'000'000, 1}, 3, kSpectrogramPixelCap, {1'000'000, 1}},
        {{5'000'000, 1}, 1, kSpectrogramPixelCap, {2'236'067, 1}}, // the short side stays 1
    };
    for (const Case& c : cases) {
        EXPECT_EQ(canvasPixelSize(c.box, c.ratio, c.cap), c.expected)
            << c.box.width() << "x" << c.box.height() << " @" << c.ratio;
    }
}

TEST(FrequencyTicks, FullBatBandOnA400PixelBox) {
    const auto ticks = frequencyTicks(0, 192'000, 1, 400);
    ASSERT_EQ(ticks.size(), 3U);
    EXPECT_EQ(ticks[0].label, "50.00 kHz");
    EXPECT_EQ(ticks[1].label, "100.00 kHz");
    EXPECT_EQ(ticks[2].label, "150.00 kHz");
    EXPECT_NEAR(ticks[0].topPercent, (1 - 50.0 / 192) * 100, 1e-9);
}

TEST(FrequencyTicks, TargetCountFollowsBoxHeightAndFactorScalesTheBand) {
    // Box below 180: 3 ticks wanted, raw step 5,000 -> 5,000 (0 skipped).
    auto ticks = frequencyTicks(0, 10'000, 1, 100);
    ASSERT_EQ(ticks.size(), 2U);
    EXPECT_EQ(ticks[0].frequency, 5000);
    EXPECT_EQ(ticks[1].frequency, 10'000);
    EXPECT_DOUBLE_EQ(ticks[1].topPercent, 0);
    // 180..360: 5 wanted, raw 2,500 -> 5,000.
    EXPECT_EQ(frequencyTicks(0, 10'000, 1, 200).size(), 2U);
    // A time-expansion factor of 10 turns a 0-19.2 kHz file band into 0-192 kHz.
    ticks = frequencyTicks(0, 19'200, 10, 400);
    ASSERT_EQ(ticks.size(), 3U);
    EXPECT_EQ(ticks[0].label, "50.00 kHz");
    // Below 1 kHz labels are whole hertz: 100-900 Hz, raw step 160 -> 200.
    ticks = frequencyTicks(100, 900, 1, 400);
    ASSERT_EQ(ticks.size(), 4U);
    EXPECT_EQ(ticks.front().label, "200 Hz");
    EXPECT_DOUBLE_EQ(ticks.front().topPercent, 87.5);
    EXPECT_EQ(frequencyTickLabel(999.5), "1000 Hz");
    EXPECT_EQ(frequencyTickLabel(1000), "1.00 kHz");
    // Empty or inverted band: no ticks.
    EXPECT_TRUE(frequencyTicks(5000, 5000, 1, 400).empty());
    EXPECT_TRUE(frequencyTicks(6000, 5000, 1, 400).empty());
}

TEST(AxisFractions, ThreeFiveOrSevenLabelsByWidth) {
    EXPECT_EQ(axisFractions(519).size(), 3U);
    EXPECT_EQ(axisFractions(520).size(), 5U);
    EXPECT_EQ(axisFractions(1150).size(), 5U);
    EXPECT_EQ(axisFractions(1151).size(), 7U);
    EXPECT_DOUBLE_EQ(axisFractions(1151)[2], 2.0 / 6);
    EXPECT_EQ(axisLabelAnchor(0), LabelAnchor::Start);
    EXPECT_EQ(axisLabelAnchor(0.5), LabelAnchor::Center);
    EXPECT_EQ(axisLabelAnchor(1), LabelAnchor::End);
}

TEST(HorizontalGrid, LinesFallOnMultiplesOfTheStep) {
    // Band 20-120 kHz, step 25 kHz: first line at 100 kHz, 20 % from the top, then every 25 %.
    const HorizontalGridSpacing grid = spectrogramHorizontalGrid(20'000, 120'000, 25'000);
    EXPECT_NEAR(grid.offsetPercent, 20, 1e-9);
    EXPECT_NEAR(grid.spacingPercent, 25, 1e-9);
    const auto lines = horizontalGridPositions(grid);
    ASSERT_EQ(lines.size(), 4U);
    EXPECT_NEAR(lines[3], 95, 1e-9);
    // A top on a multiple of the step puts the first line on the top edge, even with rounding noise.
    EXPECT_DOUBLE_EQ(spectrogramHorizontalGrid(0, 100'000 - 1e-7, 25'000).offsetPercent, 0);
    const auto edges = horizontalGridPositions(spectrogramHorizontalGrid(0, 100'000, 25'000));
    EXPECT_EQ(edges, (std::vector<double>{0, 25, 50, 75, 100}));
    // Unusable band or step: quarters.
    for (const auto& bad : {spectrogramHorizontalGrid(0, 0, 25'000), spectrogramHorizontalGrid(0, 1000, 0),
                            spectrogramHorizontalGrid(0, 1000, -5)}) {
        EXPECT_DOUBLE_EQ(bad.offsetPercent, 0);
        EXPECT_DOUBLE_EQ(bad.spacingPercent, 25);
    }
    EXPECT_EQ(horizontalGridPositions(kOscillogramHorizontalGrid), (std::vector<double>{0, 25, 50, 75, 100}));
}

TEST(HorizontalGrid, SpacingIsAtLeastATenthOfAPercent) {
    // 1 Hz lines over a 192 kHz band would be 0.0005 % apart.
    const auto lines = horizontalGridPositions(spectrogramHorizontalGrid(0, 192'000, 1));
    EXPECT_EQ(lines.size(), 1001U);
    EXPECT_NEAR(lines[1] - lines[0], 0.1, 1e-9);
}

TEST(VerticalGrid, StartsAtTheLeftEdgeOfTheView) {
    // 1 s step over a 4 s view: 0, 25, 50, 75, 100 %.
    EXPECT_EQ(verticalGridPositions(1, 4), (std::vector<double>{0, 25, 50, 75, 100}));
    // The step is not aligned to multiples of time: 1.5 s over 4 s.
    EXPECT_EQ(verticalGridPositions(1.5, 4), (std::vector<double>{0, 37.5, 75}));
    // A view shorter than 1 ms counts as 1 ms.
    EXPECT_EQ(verticalGridPositions(0.0005, 0), (std::vector<double>{0, 50, 100}));
    // No usable step: only the left edge.
    EXPECT_EQ(verticalGridPositions(0, 4), (std::vector<double>{0}));
    EXPECT_EQ(verticalGridPositions(-1, 4), (std::vector<double>{0}));
}

TEST(VerticalGrid, FineStepOverALongViewSkipsLinesButKeepsTheGrid) {
    // 50 ms over one hour: 72,000 lines at 0.00139 % would be drawn; at most one per 0.1 % remains,
    // and each remaining line still lies on a multiple of the step.
    const double step = 0.05 / 3600 * 100;
    const auto lines = verticalGridPositions(0.05, 3600);
    ASSERT_GT(lines.size(), 500U);
    EXPECT_LE(lines.size(), 1001U);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        EXPECT_GE(lines[i] - lines[i - 1], 0.1 - 1e-9);
        const double multiple = lines[i] / step;
        EXPECT_NEAR(multiple, std::round(multiple), 1e-6);
    }
    // A step exactly at 0.1 % keeps every line.
    EXPECT_EQ(verticalGridPositions(0.001, 1).size(), 1001U);
}

} // namespace
} // namespace kolibra
