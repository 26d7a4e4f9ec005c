#include "calls/DisplayLevels.h"

#include "CallTestSupport.h"
#include "shell/Settings.h"
#include "views/render/SpectrogramPalette.h"
#include "views/spectral/SpectrogramComputation.h"

#include <cmath>

using namespace kolibra;
using namespace kolibra::test;

namespace {

/** The displayed level (0 = the palette's first colour, 1 = its last) of every bin of every frame. */
std::vector<double> displayedLevels(const std::vector<float>& samples, const SpectralSettings& display,
                                    DisplayLevels levels, double sampleRate, double frequencyMin) {
    SpectrogramRequest request;
    request.samples = SampleArray(samples);
    request.endSample = qint64(samples.size());
    request.fftSize = display.fftSize;
    request.windowKind = display.windowKind;
    const SpectrogramFrames frames = computeSpectrogramFrames(request);
    std::vector<double> out;
    for (int k = 0; k < frames.frameCount(); ++k) {
        const auto frame = frames.frame(k);
        for (std::size_t bin = 0; bin < frame.size(); ++bin) {
            if (double(bin) * sampleRate / display.fftSize >= frequencyMin) {
                out.push_back(amplitudeScaleLevel(frame[bin], levels.threshold, levels.spectrogramContrast));
            }
        }
    }
    return out;
}

double shareAtZero(const std::vector<double>& levels) {
    return double(std::count(levels.begin(), levels.end(), 0.0)) / double(levels.size());
}

// Field recordings whose noise would fill the default picture with colour: after the auto level, most
// of the noise is background and a call 30 dB above the noise is in colour, whatever the display's FFT
// size and window, and for a time-expanded file too.
TEST(AutoLevel, PutsTheNoiseInTheBackgroundAndCallsInColour) {
    struct Case {
        const char* name;
        double noiseLevel;
        NoiseKind noise;
        SpectralSettings display;
        double factor;
    };
    const Case cases[] = {
        {"quiet white noise, FFT 512 hann", 0.0003, NoiseKind::White, {512, "hann"}, 1},
        {"loud white noise, FFT 256 blackman", 0.01, NoiseKind::White, {256, "blackman"}, 1},
        {"pink noise, FFT 1024 hamming, time-expanded", 0.003, NoiseKind::Pink, {1024, "hamming"}, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SyntheticRecording recording;
        recording.duration = 1;
        recording.noise = c.noise;
        recording.noiseLevel = c.noiseLevel;
        const std::vector<float> noise = synthesize(recording);
        const double fileRate = recording.realRate / c.factor;
        const NoiseFloor floor = detect(noise, recording.realRate, c.factor).noiseFloor;
        // The band shown: 15 kHz (real) up to the Nyquist frequency, in file hertz.
        const double from = 15'000 / c.factor;
        const DisplayLevels levels = autoDisplayLevels(floor, c.display, from, fileRate / 2);
        EXPECT_EQ(levels.threshold, std::round(levels.threshold));
        EXPECT_EQ(levels.spectrogramContrast, std::round(levels.spectrogramContrast));
        EXPECT_GE(levels.threshold, -120);
        EXPECT_LE(levels.threshold, -20);
        EXPECT_GE(levels.spectrogramContrast, -50);
        EXPECT_LE(levels.spectrogramContrast, 0);

        EXPECT_LT(shareAtZero(displayedLevels(noise, c.display, {}, fileRate, from)), 0.05)
            << "the default levels colour the noise";
        EXPECT_GT(shareAtZero(displayedLevels(noise, c.display, levels, fileRate, from)), 0.8);

        SyntheticCall call;
        call.shape = CallShape::ConstantWithTail;
        call.duration = 0.02;
        call.startFrequency = 60'000;
        call.endFrequency = 55'000;
        call.snrDb = 30;
        call.start = 0.5;
        recording.calls = {call};
        const std::vector<double> withCall =
            displayedLevels(synthesize(recording), c.display, levels, fileRate, from);
        EXPECT_GT(*std::max_element(withCall.begin(), withCall.end()), 0.3);
    }
}

TEST(AutoLevel, FollowsTheNoiseOfTheBandShown) {
    // Loud below 10 kHz, quiet above: the band shown decides.
    NoiseFloor floor{384'000, 1500, {}};
    for (int k = 0; k < 128; ++k) {
        floor.density.push_back(k * 1500 < 10'000 ? -80.0f : -130.0f);
    }
    const SpectralSettings display;
    const DisplayLevels high = autoDisplayLevels(floor, display, 15'000, 192'000);
    const DisplayLevels whole = autoDisplayLevels(floor, display, 0, 9'000);
    // The level drawn in the first colour, where (dB - T) / -T + contrast / 100 = 0, rises with the noise.
    const auto firstColourDb = [](DisplayLevels l) {
        return l.threshold * (1 + l.spectrogramContrast / 100);
    };
    EXPECT_LT(firstColourDb(high) + 30, firstColourDb(whole));
}

// The threshold stops at -20 dB: louder noise is taken down by the contrast. A flat density of -40.5 dB
// per hertz at 384 kHz reads -19.0 dB per bin at FFT 512 (hann), so the first colour should be at
// -15 dB: a quarter of the way from -20 dB to 0 dB.
TEST(AutoLevel, NoiseAboveTheThresholdsRangeIsDarkenedByTheContrast) {
    const NoiseFloor floor{384'000, 1500, std::vector<float>(128, -40.5f)};
    EXPECT_EQ(autoDisplayLevels(floor, {}, 0, 192'000), (DisplayLevels{-20, -25}));
}

TEST(AutoLevel, WithoutAFloorKeepsTheDefaults) {
    EXPECT_EQ(autoDisplayLevels({}, {}, 0, 100'000), DisplayLevels{});
    NoiseFloor floor{384'000, 1500, std::vector<float>(128, -130.0f)};
    EXPECT_EQ(autoDisplayLevels(floor, {}, 200'000, 300'000), DisplayLevels{}) << "no bin in the band";
}

} // namespace
