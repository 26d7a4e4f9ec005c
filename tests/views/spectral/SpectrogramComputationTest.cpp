/*
 * Checks how a spectrogram segment is cut from a channel, divided into frames and turned into
 * decibels. Positions are absolute sample numbers: cutSpectrogramSegment picks the samples around
 * a range, then computeSpectrogramFrames places frames inside that segment and reports where the
 * first one starts. Tests of the second step build the segment directly with requestOf and compare
 * the frames with expectedFrame or with levels known beforehand.
 */
#include "views/spectral/SpectrogramComputation.h"

#include "ReferenceSpectrum.h"
#include "views/spectral/WindowFunction.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>
#include <random>
#include <stdexcept>

namespace kolibra {
namespace {

std::vector<float> noise(std::size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::vector<float> samples(count);
    for (float& v : samples)
        v = uniform(random);
    return samples;
}

// The dB frame the definition gives for the N samples at `offset`.
std::vector<double> expectedFrame(const std::vector<float>& samples, std::size_t offset, int size,
                                  WindowKind kind) {
    // `offset` counts from samples[0], not from the channel's start, and offset + size must not
    // pass the end of `samples`. 1e-8 and -120 dB must match what the spectrogram uses.
    const auto window = windowCoefficients(kind, size);
    std::vector<float> frame(static_cast<std::size_t>(size));
    for (int i = 0; i < size; ++i)
        frame[i] = samples[offset + i] * window[i];
    return reference::decibels(reference::magnitudes(frame), 1e-8, -120.0);
}

// `segmentStart` is the absolute position of samples[0]; `start` and `end` are on the same scale,
// with `end` exclusive. `overlap` is a percentage.
SpectrogramRequest requestOf(std::vector<float> samples, std::int64_t segmentStart, std::int64_t start,
                             std::int64_t end, int size, double overlap, const char* kind = "hann") {
    SpectrogramRequest request;
    request.samples = SampleArray(std::move(samples));
    request.segmentStartSample = segmentStart;
    request.startSample = start;
    request.endSample = end;
    request.fftSize = size;
    request.overlap = overlap;
    request.windowKind = QString::fromLatin1(kind);
    return request;
}

TEST(SpectrogramComputation, HopSize) {
    // The hop is size · (1 - overlap / 100) cut to a whole number: 512 at 95 % gives 25.6 and so
    // 25. The minimum of 1 also covers NaN and 100 % or more, as a hop of 0 would not advance. A
    // negative overlap leaves gaps, so 64 at -50 % gives 96, and an infinite hop is capped at the
    // largest int.
    const struct {
        int size;
        double overlap;
        int hop;
    } cases[] = {
        {512, 0, 512},
        {512, 75, 128},
        {512, 95, 25},
        {64, 95, 3},
        {64, 12.5, 56},
        {64, 99.9, 1},
        {64, 100, 1},
        {64, 150, 1},
        {8192, 50, 4096},
        {64, -50, 96},
        {64, std::numeric_limits<double>::quiet_NaN(), 1},
        {64, -std::numeric_limits<double>::infinity(), std::numeric_limits<int>::max()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(spectrogramHopSize(c.size, c.overlap), c.hop) << c.size << " " << c.overlap;
}

TEST(SpectrogramComputation, CuttingWidensTheRangeByOneFrameWhereTheChannelHasSamples) {
    // Each value equals its index, so a sample in the cut shows which channel position it came
    // from.
    std::vector<float> values(1000);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<float>(i);
    const SampleArray channel(std::move(values));
    // The channel covers [10000, 11000). A range is widened by 64 on both sides, then clipped:
    // 10100 to 10200 becomes 10036 to 10264, 228 samples, while 10010 to 10100 starts at 10000 and
    // keeps 164. Past the end the start stays at 12000 - 64 = 11936, with no samples.
    const struct {
        const char* what;
        std::int64_t start, end;
        std::int64_t segmentStart;
        std::size_t count;
    } cases[] = {
        {"inside", 10100, 10200, 10036, 228},           {"at the beginning", 10010, 10100, 10000, 164},
        {"at the end", 10900, 11000, 10836, 164},       {"past the end", 12000, 12100, 11936, 0},
        {"before the beginning", 9000, 9100, 10000, 0},
    };
    for (const auto& c : cases) {
        const auto request =
            cutSpectrogramSegment(channel, 10000, c.start, c.end, 64, 50, QStringLiteral("hann"));
        EXPECT_EQ(request.segmentStartSample, c.segmentStart) << c.what;
        ASSERT_EQ(request.samples.size(), qsizetype(c.count)) << c.what;
        if (c.count > 0) { // the job shares the channel's samples instead of copying them
            EXPECT_EQ(request.samples.data(), channel.data() + (c.segmentStart - 10000)) << c.what;
        }
        for (qsizetype i = 0; i < request.samples.size(); ++i)
            ASSERT_EQ(request.samples[i],
                      static_cast<float>(c.segmentStart - 10000 + static_cast<std::int64_t>(i)))
                << c.what;
        // Only the samples are widened. The range is handed on unchanged, because the frame
        // placement steps back by one frame itself.
        EXPECT_EQ(request.startSample, c.start) << c.what;
        EXPECT_EQ(request.endSample, c.end) << c.what;
        EXPECT_EQ(request.fftSize, 64);
        EXPECT_EQ(request.overlap, 50);
        EXPECT_EQ(request.windowKind, QStringLiteral("hann"));
    }
}

TEST(SpectrogramComputation, FramesStartOneFrameBeforeTheRangeAndEndOneAfter) {
    // Segment [5000, 6000), range [5200, 5400), N = 64, hop 32: frames start at relative 136,
    // 168, ..., 392, the last start whose frame ends by 400 + 64.
    const auto samples = noise(1000, 1);
    const auto frames = computeSpectrogramFrames(requestOf(samples, 5000, 5200, 5400, 64, 50));
    EXPECT_EQ(frames.hopSize, 32);
    EXPECT_EQ(frames.fftSize, 64);
    EXPECT_EQ(frames.startSample, 5136);
    ASSERT_EQ(frames.frameCount(), 9);
    for (int k = 0; k < frames.frameCount(); ++k) {
        const auto expected = expectedFrame(samples, 136 + 32 * k, 64, WindowKind::Hann);
        const auto frame = frames.frame(k);
        ASSERT_EQ(frame.size(), 32u);
        for (std::size_t b = 0; b < frame.size(); ++b)
            ASSERT_NEAR(frame[b], expected[b], 1e-4) << "frame " << k << " bin " << b;
    }
}

TEST(SpectrogramComputation, FramePlacementAtTheEdgesOfTheSegment) {
    // Relative to the segment, the first range starts at 10; 10 - 64 is clipped to 0, and frames
    // start at 0, 32, 64 and 96, as 128 lies beyond the range's end at 100. In the second case 150
    // - 64 = 86 leaves no room for 64 of the 100 samples, so the start moves back to 36.
    const struct {
        const char* what;
        std::size_t length;
        std::int64_t start, end;
        std::int64_t firstFrame;
        int count;
    } cases[] = {
        // from = 0: frame 0 starts at the channel's first sample.
        {"range at the beginning", 500, 1010, 1100, 1000, 4},
        // The first start is pulled back so that one whole frame fits.
        {"range past the end", 100, 1150, 1200, 1036, 1},
        {"segment shorter than N", 63, 1000, 1063, 1000, 0},
        {"segment of exactly N", 64, 1000, 1064, 1000, 1},
    };
    for (const auto& c : cases) {
        const auto frames =
            computeSpectrogramFrames(requestOf(noise(c.length, 2), 1000, c.start, c.end, 64, 50));
        EXPECT_EQ(frames.startSample, c.firstFrame) << c.what;
        EXPECT_EQ(frames.frameCount(), c.count) << c.what;
    }
}

TEST(SpectrogramComputation, KnownSignals) {
    const int size = 64;
    std::vector<float> zeros(256, 0.0f);
    std::vector<float> ones(256, 1.0f);
    std::vector<float> sine(256);
    // Eight whole cycles per 64 samples put the tone in bin 8, where unit amplitude gives
    // magnitude 0.5, or -6.02 dB.
    for (std::size_t i = 0; i < sine.size(); ++i)
        sine[i] = static_cast<float>(std::sin(2.0 * std::numbers::pi * 8.0 * static_cast<double>(i) / size));

    const auto silent = computeSpectrogramFrames(requestOf(zeros, 0, 0, 256, size, 75));
    ASSERT_GT(silent.frameCount(), 0);
    for (float v : silent.frames)
        ASSERT_EQ(v, -120.0f);

    // Without overlap, 256 samples hold exactly 4 frames. A constant 1 has magnitude 1 in bin 0,
    // which is 0 dB, and nothing in the other bins under the rectangular window, so bin 1 reads
    // the floor.
    const auto constant = computeSpectrogramFrames(requestOf(ones, 0, 0, 256, size, 0, "rectangular"));
    ASSERT_EQ(constant.frameCount(), 4);
    for (int k = 0; k < constant.frameCount(); ++k) {
        EXPECT_NEAR(constant.frame(k)[0], 0.0f, 1e-5);
        EXPECT_EQ(constant.frame(k)[1], -120.0f);
    }

    const auto tone = computeSpectrogramFrames(requestOf(sine, 0, 0, 256, size, 0, "rectangular"));
    for (int k = 0; k < tone.frameCount(); ++k)
        EXPECT_NEAR(tone.frame(k)[8], -6.0206f, 1e-3);
}

TEST(SpectrogramComputation, ReusedStorageGivesTheSameFramesInTheSameMemory) {
    const auto request = requestOf(noise(4000, 5), 0, 0, 4000, 256, 50);
    const SpectrogramFrames fresh = computeSpectrogramFrames(request);
    // Larger than needed and full of other values: only the frames may remain.
    std::vector<float> storage(fresh.frames.size() + 1000, 99.0f);
    // Taken before the move, as `storage` no longer owns the buffer afterwards. The same address
    // at the end shows that the buffer was shrunk in place, not replaced.
    const float* memory = storage.data();
    const SpectrogramFrames reused = computeSpectrogramFrames(request, std::move(storage));
    EXPECT_EQ(reused.frames, fresh.frames);
    EXPECT_EQ(reused.frames.data(), memory);
}

TEST(SpectrogramComputation, SizeOneGivesFramesWithoutBins) {
    // 1 / 2 is 0 bins, so there are no values although the hop is still valid.
    const auto frames = computeSpectrogramFrames(requestOf(noise(10, 3), 0, 0, 10, 1, 0));
    EXPECT_EQ(frames.hopSize, 1);
    EXPECT_EQ(frames.binCount(), 0);
    EXPECT_TRUE(frames.frames.empty());
}

TEST(SpectrogramComputation, RejectsSizesThatAreNotPowersOfTwo) {
    EXPECT_THROW(computeSpectrogramFrames(requestOf(noise(300, 4), 0, 0, 300, 100, 0)),
                 std::invalid_argument);
}

} // namespace
} // namespace kolibra
