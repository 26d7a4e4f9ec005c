/*
 * Checks the labels, tags and grid lines placed around a graph, computed from a view and the
 * applied settings without drawing anything. The tests start from batView and change what they
 * need. The view holds times and frequencies of the file, and the factor turns them into displayed
 * values: times are divided by it and frequencies multiplied.
 */
#include "views/render/GraphPanelChrome.h"

#include <gtest/gtest.h>

namespace kolibra {
namespace {

using Tag = GraphPanelChrome::Tag;
using TagKind = GraphPanelChrome::TagKind;
using AxisLabel = GraphPanelChrome::AxisLabel;

// With factor 10 the file's 1 to 5 s appear as 0.1 to 0.5 s, and its 0 to 19.2 kHz as 0 to 192
// kHz.
GraphChromeView batView() {
    GraphChromeView view;
    view.viewStart = 1;
    view.viewDuration = 4;
    view.visibleEnd = 5;
    view.frequencyMin = 0;
    view.frequencyMax = 19'200;
    view.factor = 10; // a time-expansion recording: shown at real time and frequency
    view.spectrogramBox = {400, 400};
    return view;
}

TEST(GraphPanelChrome, NarrowBoxGetsThreeTimeLabelsAtRealTime) {
    const auto labels = timeAxisLabels(batView());
    // A 400-pixel box gets labels at the start, middle and end: 1, 3 and 5 s of the file divided
    // by 10.
    EXPECT_EQ(labels, (std::vector<AxisLabel>{{0, "00:00.100"}, {0.5, "00:00.300"}, {1, "00:00.500"}}));
}

TEST(GraphPanelChrome, WideBoxGetsSevenLabels) {
    GraphChromeView view = batView();
    view.factor = 1;
    view.viewStart = 60;
    view.viewDuration = 60;
    view.spectrogramBox = {1200, 400};
    const auto labels = timeAxisLabels(view);
    ASSERT_EQ(labels.size(), 7U);
    // Seven labels cut 60 s into six steps of 10 s, so the second stands at 60 + 10 = 70 s.
    EXPECT_EQ(labels[1].text, "01:10.000");
    EXPECT_EQ(labels[6].text, "02:00.000");
}

TEST(GraphPanelChrome, SpectrogramTagsAxesAndGrids) {
    AppliedSettings settings;
    settings.spectral.overlap = 87.5;
    settings.spectral.windowKind = "blackman";
    settings.showHorizontalGrid = true;
    settings.showVerticalGrid = true;
    settings.gridFrequencyStep = 50'000;
    settings.gridTimeStep = 1;
    const GraphPanelChrome chrome = spectrogramChrome("SPECTROGRAM", "Droit", settings, false, batView());
    // The comparison covers the order of the tags too. The size 512 is not set above, so it comes
    // from the default settings.
    EXPECT_EQ(chrome.tags, (std::vector<Tag>{{"Droit", TagKind::Channel},
                                             {"FFT 512", TagKind::Pill},
                                             {"blackman", TagKind::Pill},
                                             {"87.5 %", TagKind::Pill},
                                             {"0 Hz - 192.00 kHz", TagKind::Small}}));
    ASSERT_TRUE(chrome.amplitudeScale.has_value());
    // Ticks of the displayed band 0-192 kHz on a 400-pixel box.
    ASSERT_EQ(chrome.verticalAxis.size(), 3U);
    EXPECT_EQ(chrome.verticalAxis[0].text, "50.00 kHz");
    // The frequency grid runs on displayed hertz: 192 kHz top, 50 kHz step -> first line at 150 kHz.
    ASSERT_FALSE(chrome.horizontalGrid.empty());
    // The 150 kHz line lies 192 - 150 = 42 kHz below the top, which is 21.875 % of the band.
    EXPECT_NEAR(chrome.horizontalGrid[0], 42.0 / 192 * 100, 1e-9);
    // The time grid uses the file step over the file duration: 1 s over 4 s.
    EXPECT_EQ(chrome.verticalGrid, (std::vector<double>{0, 25, 50, 75, 100}));
}

TEST(GraphPanelChrome, OscillogramKeepsFixedLabelsAndQuarterGrid) {
    AppliedSettings settings;
    settings.showHorizontalGrid = true;
    const GraphPanelChrome chrome = oscillogramChrome("OSCILLOGRAM", "Mono", settings, false, batView());
    EXPECT_EQ(chrome.tags.back(), (Tag{"00:00.100 - 00:00.500", TagKind::Small}));
    EXPECT_FALSE(chrome.amplitudeScale.has_value());
    // Positions on this axis are percentages from the top, while those of the time axis are
    // fractions from 0 to 1.
    EXPECT_EQ(chrome.verticalAxis, (std::vector<AxisLabel>{{0, "+1"}, {50, "0"}, {100, "-1"}}));
    EXPECT_EQ(chrome.horizontalGrid, (std::vector<double>{0, 25, 50, 75, 100}));
    // Vertical lines were not switched on in the settings; the two grids are independent.
    EXPECT_TRUE(chrome.verticalGrid.empty());
}

TEST(GraphPanelChrome, BlankGraphHasNoChannelTagAndZeroTimes) {
    AppliedSettings settings;
    settings.gridOpacity = 3;
    const GraphPanelChrome chrome = blankSpectrogramChrome("SPECTROGRAM", settings, true, batView());
    EXPECT_EQ(chrome.tags, (std::vector<Tag>{{"FFT 512", TagKind::Pill},
                                             {"hann", TagKind::Pill},
                                             {"0 %", TagKind::Pill},
                                             {"0 Hz — 192.00 kHz", TagKind::Small}}));
    // A blank graph ignores the times of the view and labels just its two ends, both with zero.
    EXPECT_EQ(chrome.timeAxis, (std::vector<AxisLabel>{{0, "00:00.000"}, {1, "00:00.000"}}));
    EXPECT_TRUE(chrome.horizontalGrid.empty());
    EXPECT_TRUE(chrome.darkTheme);
    // An opacity of 3 is limited to 1.
    EXPECT_DOUBLE_EQ(chrome.gridOpacity, 1);
}

} // namespace
} // namespace kolibra
