/*
 * Checks computePowerSpectrum against a spectrum worked out separately from single frames. The
 * signal goes through requestOf into the function under test, while the same samples, cut by hand,
 * go through frameDecibels and the reference helpers; the two results are compared bin by bin.
 * Other tests use signals whose levels are known beforehand.
 */
#include "views/spectral/PowerSpectrum.h"

#include "ReferenceSpectrum.h"
#include "views/spectral/WindowFunction.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <numeric>
#include <random>

namespace kolibra {
namespace {

// The seed is fixed, so equal counts give equal signals. The amplitude climbs from 0.2 to almost
// 1.2 on the way.
std::vector<float> chirp(std::size_t count) {
    // Level and frequency change from frame to frame, so each bin ranks the frames differently.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> uniform(-0.1f, 0.1f);
    std::vector<float> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i);
        samples[i] =
            static_cast<float>((0.2 + t / count) * std::sin(0.05 * t + 0.0004 * t * t)) + uniform(random);
    }
    return samples;
}

// Padding comes before windowing and the window has `size` points, so 10 samples with size 64 meet
// only the window's first 10 coefficients. 1e-12 and -160 dB must match what computePowerSpectrum
// uses, or quiet bins would differ.
std::vector<double> frameDecibels(std::vector<float> frame, int size, WindowKind kind) {
    frame.resize(static_cast<std::size_t>(size), 0.0f);
    const auto window = windowCoefficients(kind, size);
    for (int i = 0; i < size; ++i)
        frame[i] *= window[i];
    return reference::decibels(reference::magnitudes(frame), 1e-12, -160.0);
}

PowerSpectrumRequest requestOf(std::vector<float> samples, int size, const char* kind = "hann") {
    PowerSpectrumRequest request;
    request.samples = std::move(samples);
    request.sampleRate = 48000.0;
    request.fftSize = size;
    request.windowKind = QString::fromLatin1(kind);
    return request;
}

TEST(PowerSpectrum, ShortInputIsOneZeroPaddedSpectrumWindowedOverAllN) {
    for (std::size_t count : {std::size_t{1}, std::size_t{10}, std::size_t{63}, std::size_t{64}}) {
        const auto samples = chirp(count);
        const auto points = computePowerSpectrum(requestOf(samples, 64));
        const auto expected = frameDecibels(samples, 64, WindowKind::Hann);
        ASSERT_EQ(points.size(), 32u);
        for (std::size_t k = 0; k < points.size(); ++k) {
            EXPECT_DOUBLE_EQ(points[k].frequency, static_cast<double>(k) * 48000.0 / 64.0);
            ASSERT_NEAR(points[k].decibels, expected[k], 1e-4) << count << " samples, bin " << k;
        }
    }
}

// Each bin keeps the ceil(F/2) largest of its F frame values and averages them.
TEST(PowerSpectrum, AveragesTheStrongestHalfOfTheFramesPerBin) {
    const int size = 64;
    // One more frame fits for every full 16 samples beyond the first 64: 79 samples give 1 frame,
    // 80 give 2, and 4000 give 3936 / 16 + 1 = 247.
    const struct {
        std::size_t count;
        std::size_t frames;
    } cases[] = {{65, 1}, {79, 1}, {80, 2}, {96, 3}, {64 + 16 * 8, 9}, {64 + 16 * 9 + 15, 10}, {4000, 247}};
    for (const auto& c : cases) {
        const auto samples = chirp(c.count);
        std::vector<std::vector<double>> frames;
        for (std::size_t s = 0; s + size <= c.count; s += 16)
            frames.push_back(
                frameDecibels({samples.begin() + s, samples.begin() + s + size}, size, WindowKind::Hann));
        ASSERT_EQ(frames.size(), c.frames);
        // Rounds up: 1 frame keeps 1, 3 keep 2, 247 keep 124. The mean below is taken over decibel
        // values, not over powers.
        const std::size_t kept = (c.frames + 1) / 2;

        const auto points = computePowerSpectrum(requestOf(samples, size));
        ASSERT_EQ(points.size(), 32u);
        for (std::size_t k = 0; k < points.size(); ++k) {
            std::vector<double> values;
            for (const auto& frame : frames)
                values.push_back(frame[k]);
            std::sort(values.begin(), values.end(), std::greater<>());
            const double mean = std::accumulate(values.begin(), values.begin() + kept, 0.0) / kept;
            ASSERT_NEAR(points[k].decibels, mean, 1e-4) << c.count << " samples, bin " << k;
        }
    }
}

TEST(PowerSpectrum, SilenceReadsTheFloor) {
    // No samples, less than one frame and many frames must all give the full 128 bins at exactly
    // the floor.
    for (std::size_t count : {std::size_t{0}, std::size_t{20}, std::size_t{5000}}) {
        const auto points = computePowerSpectrum(requestOf(std::vector<float>(count, 0.0f), 256));
        ASSERT_EQ(points.size(), 128u);
        for (const auto& point : points)
            EXPECT_EQ(point.decibels, -160.0) << count;
    }
}

TEST(PowerSpectrum, SineOnABinUnderTheRectangularWindow) {
    // The period of 16 samples equals the hop for N = 64, so each frame holds the same four whole
    // cycles. Bin 4 lies at 4 · 48000 / 64 = 3000 Hz; a unit sine has magnitude 0.5 there, which
    // is 20·log10(0.5) = -6.02 dB.
    std::vector<float> sine(64 * 10);
    for (std::size_t i = 0; i < sine.size(); ++i)
        sine[i] = static_cast<float>(std::sin(2.0 * std::numbers::pi * 4.0 * static_cast<double>(i) / 64.0));
    const auto points = computePowerSpectrum(requestOf(sine, 64, "rectangular"));
    EXPECT_DOUBLE_EQ(points[4].frequency, 3000.0);
    EXPECT_NEAR(points[4].decibels, -6.0206, 1e-3);
    EXPECT_LT(points[10].decibels, -100.0);
}

TEST(PowerSpectrum, SizeOneHasNoPoints) {
    EXPECT_TRUE(computePowerSpectrum(requestOf(chirp(100), 1)).empty());
}

} // namespace
} // namespace kolibra
