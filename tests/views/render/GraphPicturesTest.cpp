/*
 * Checks that lane data, settings and call arguments end up in the right fields of the render
 * inputs. A picture keeps its own data and its input points into it, so the picture has to outlive
 * any use of that input.
 */
#include "views/render/GraphPictures.h"

#include <gtest/gtest.h>

namespace kolibra {
namespace {

TEST(GraphPictures, SpectrogramPictureOwnsItsTilesAndUsesTheRecordView) {
    auto frames = std::make_shared<SpectrogramFrames>();
    frames->fftSize = 8;
    LaneSpectrogram lane;
    // Both tiles share one set of frames, as the picture just passes on the pointer.
    lane.tiles = {{0, 100, frames}, {100, 200, frames}};
    lane.viewStart = 2.5;
    lane.viewDuration = 0.5;
    AppliedSettings settings;
    settings.spectrogramPalette = "glacier";
    settings.spectrogramContrast = 12;
    settings.spectral.threshold = -80;
    const auto picture = makeSpectrogramPicture(lane, 1000, 9000, 48'000, settings);
    const SpectrogramRenderInput& input = picture->input;
    ASSERT_EQ(input.tiles.size(), 2U);
    // Equal addresses prove that the input looks at the picture's tiles and not at the lane's,
    // which may go away first.
    EXPECT_EQ(input.tiles.data(), picture->tiles.data());
    EXPECT_EQ(input.tiles[1].startSample, 100);
    EXPECT_EQ(input.tiles[1].spectrogram, frames.get());
    // The time range comes from the lane, the frequency range from the arguments, and the palette,
    // contrast and threshold from the settings.
    EXPECT_DOUBLE_EQ(input.viewStart, 2.5);
    EXPECT_DOUBLE_EQ(input.viewDuration, 0.5);
    EXPECT_DOUBLE_EQ(input.frequencyMin, 1000);
    EXPECT_DOUBLE_EQ(input.frequencyMax, 9000);
    EXPECT_EQ(input.palette, "glacier");
    EXPECT_DOUBLE_EQ(input.contrast, 12);
    EXPECT_DOUBLE_EQ(input.threshold, -80);
}

TEST(GraphPictures, OscillogramPictureTakesTheOscillogramSettings) {
    AppliedSettings settings;
    settings.oscillogramAmplitudeScale = "auto";
    settings.oscillogramLines = true;
    settings.oscillogramShowZeroLine = false;
    const OscillogramSource source{SampleArray(std::vector<float>{0.1F, 0.2F}), 480, 48'000, 0.01, 0.02, 1};
    const auto picture = makeOscillogramPicture(source, settings, true, 2.5);
    const OscillogramInput& input = picture->input;
    // The same rule holds for samples: the input is a view of those the picture holds.
    EXPECT_EQ(input.samples.data(), picture->samples.data());
    EXPECT_EQ(input.samples.size(), 2U);
    EXPECT_EQ(input.windowStartSample, 480);
    EXPECT_TRUE(input.automaticScale);
    EXPECT_TRUE(input.connectSamples);
    EXPECT_FALSE(input.showZeroLine);
    EXPECT_TRUE(input.darkTheme);
    EXPECT_EQ(input.lanePosition, 1);
    EXPECT_DOUBLE_EQ(input.visualScale, 2.5);
    // The automatic scale depends on the setting's text: "auto" turns it on, "fixed" leaves it
    // off.
    settings.oscillogramAmplitudeScale = "fixed";
    EXPECT_FALSE(makeOscillogramPicture(source, settings, false)->input.automaticScale);
}

} // namespace
} // namespace kolibra
