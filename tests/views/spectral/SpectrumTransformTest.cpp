/*
 * Checks the forward transforms and the decibel conversion against a separate reference and
 * std::log10. A frame and its window go into SpectrumTransform::transform(), which keeps its
 * result in the object. magnitudes() or decibels() then reads out binCount() values, so
 * transform() has to come first. PictureTransform does both steps in one call and is judged by
 * palette colour instead of by number. Random frames come from fixed seeds, so a failing run can
 * be repeated.
 */
#include "views/spectral/SpectrumTransform.h"

#include "ReferenceSpectrum.h"
#include "views/render/SpectrogramPalette.h"
#include "views/spectral/DecibelConversion.h"
#include "views/spectral/WindowFunction.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <stdexcept>

namespace kolibra {
namespace {

// The generator is taken by reference, so successive calls carry on one sequence and give
// different frames from a single seed.
std::vector<float> randomFrame(int size, std::mt19937& random) {
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::vector<float> frame(static_cast<std::size_t>(size));
    for (float& v : frame)
        v = uniform(random);
    return frame;
}

// The reference takes samples that are already windowed, while transform() takes the window as a
// separate argument. The window must have at least as many entries as the frame.
std::vector<float> windowed(const std::vector<float>& samples, const std::vector<float>& window) {
    std::vector<float> out(samples.size());
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = samples[i] * window[i];
    return out;
}

TEST(SpectrumTransform, MagnitudesMatchTheRadix2ReferenceForEverySize) {
    std::mt19937 random(20261216);
    for (int size = 64; size <= 8192; size *= 2) {
        SpectrumTransform transform(size);
        const auto window = windowCoefficients(WindowKind::Hann, size);
        for (int trial = 0; trial < 3; ++trial) {
            const auto samples = randomFrame(size, random);
            const auto expected = reference::magnitudes(windowed(samples, window));
            std::vector<double> actual(static_cast<std::size_t>(transform.binCount()));
            transform.transform(samples.data(), window.data());
            transform.magnitudes(actual.data());
            ASSERT_EQ(actual.size(), expected.size());
            // The error is relative to the expected magnitude, so weak bins are held to the same
            // accuracy as strong ones. This needs nonzero expected values, which random frames
            // give.
            double worst = 0.0;
            for (std::size_t k = 0; k < actual.size(); ++k)
                worst = std::max(worst, std::abs(actual[k] - expected[k]) / expected[k]);
            EXPECT_LT(worst, 1e-9) << "N=" << size;
        }
    }
}

TEST(SpectrumTransform, DecibelsMatchTheDoublePrecisionReference) {
    std::mt19937 random(7);
    const struct {
        double epsilon;
        float floorDb;
    } products[] = {{1e-8, -120.0f}, {1e-12, -160.0f}};
    // Each epsilon is paired with its own floor, and both go unchanged to the reference and to the
    // tested code.
    for (const auto& product : products) {
        for (int size : {64, 512, 8192}) {
            SpectrumTransform transform(size);
            const auto window = windowCoefficients(WindowKind::Blackman, size);
            // Quiet frames reach down to the floors.
            auto samples = randomFrame(size, random);
            // 20·log10(1e-5) is -100 dB, so the samples themselves peak there and their spread
            // over the bins lies lower still.
            for (float& v : samples)
                v *= 1e-5f;
            const auto expected = reference::decibels(reference::magnitudes(windowed(samples, window)),
                                                      product.epsilon, product.floorDb);
            std::vector<float> actual(static_cast<std::size_t>(transform.binCount()));
            transform.transform(samples.data(), window.data());
            transform.decibels(product.epsilon, product.floorDb, actual.data());
            // Decibels are already logarithmic, so the tolerance is absolute: 1e-4 dB is a
            // relative change of about 1.15e-5 in magnitude.
            for (std::size_t k = 0; k < actual.size(); ++k)
                ASSERT_NEAR(actual[k], expected[k], 1e-4) << "N=" << size << " k=" << k;
        }
    }
}

TEST(SpectrumTransform, NonFiniteSamplesCountAsSilence) {
    constexpr int size = 512;
    SpectrumTransform transform(size);
    const auto window = windowCoefficients(WindowKind::Hann, size);
    // All frames run through the same transform object, so anything left over from an earlier
    // frame would show up in a later result.
    const auto levels = [&](const std::vector<float>& samples) {
        std::vector<float> out(static_cast<std::size_t>(transform.binCount()));
        transform.transform(samples.data(), window.data());
        transform.decibels(1e-8, -120.0f, out.data());
        return out;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // A whole frame of NaN is the silent frame: every bin at the floor.
    for (const float level : levels(std::vector<float>(size, nan)))
        ASSERT_EQ(level, -120.0f);
    // A tone with a few broken samples is the tone with those samples silent.
    std::vector<float> tone(size);
    // 32 whole cycles in 512 samples make a period of 16 samples, so the tone closes on itself at
    // the frame's end.
    for (int i = 0; i < size; ++i)
        tone[std::size_t(i)] = std::sin(2.0f * 3.14159265f * 32.0f * float(i) / size);
    std::vector<float> broken = tone;
    std::vector<float> silenced = tone;
    // Both infinities and NaN with either sign bit are covered, and index 511 is the last sample
    // of the frame.
    for (const auto& [index, value] :
         {std::pair{3, nan}, {200, inf}, {201, -inf}, {300, std::copysign(nan, -1.0f)}, {511, nan}}) {
        broken[std::size_t(index)] = value;
        silenced[std::size_t(index)] = 0.0f;
    }
    // The comparison is exact. A NaN surviving in either result would also fail it, because NaN
    // never equals itself.
    EXPECT_EQ(levels(broken), levels(silenced));
    // The largest finite samples are kept: an impulse of the largest float at the window's centre
    // spreads its level over every bin, |x·w| / N.
    std::vector<float> impulse(size, 0.0f);
    // The next step beyond this value is infinity, so a finiteness test that is slightly too
    // strict would silence it. The negative sign must vanish in the magnitude.
    impulse[size / 2] = -std::numeric_limits<float>::max();
    transform.transform(impulse.data(), window.data());
    std::vector<double> magnitudes(static_cast<std::size_t>(transform.binCount()));
    transform.magnitudes(magnitudes.data());
    // Widening to double before multiplying keeps single-precision rounding out of the expected
    // value.
    const double expected = double(std::numeric_limits<float>::max()) * window[size / 2] / size;
    for (const double magnitude : magnitudes)
        ASSERT_NEAR(magnitude, expected, expected * 1e-6);
}

TEST(DecibelConversion, MatchesLog10AcrossTheWholeRangeOfLevels) {
    std::vector<float> levels;
    // These exponents run from -240 dB to +80 dB in steps of 0.02 dB.
    for (double exponent = -12.0; exponent <= 4.0; exponent += 0.001)
        levels.push_back(static_cast<float>(std::pow(10.0, exponent)));
    // Mantissas on both sides of the √2 switch and exact powers of two.
    for (float v : {1.41421f, 1.41422f, 0.707106f, 0.707107f, 1.0f, 2.0f, 0.5f, 1024.0f, 1.0f / 1024.0f})
        levels.push_back(v);
    std::vector<double> bins;
    for (float level : levels) {
        // Bins are interleaved real and imaginary parts. With a zero imaginary part the magnitude
        // is the level itself, and the count passed below is the number of pairs.
        bins.push_back(level);
        bins.push_back(0.0);
    }
    std::vector<float> out(levels.size());
    // The floor of -1000 dB lies far below the lowest level, so it cannot hide an error.
    binsToDecibels(bins.data(), out.data(), levels.size(), 1.0, 0.0, -1000.0f);
    // About one unit in the last place of the single-precision result.
    for (std::size_t i = 0; i < levels.size(); ++i) {
        // The logarithm is taken of the stored float, so rounding the power of ten to single
        // precision does not count as an error.
        const double expected = 20.0 * std::log10(static_cast<double>(levels[i]));
        ASSERT_NEAR(out[i], expected, 1e-5 + 1.2e-7 * std::abs(expected)) << levels[i];
    }
}

TEST(DecibelConversion, MagnitudesOfComplexBinsAndTheFloor) {
    // Bins (0, 0), (3e-6, 4e-6), (1e-5, 0), (0.6, 0.8): magnitudes 0, 5e-6, 1e-5 and 1.
    const std::vector<double> bins{0.0, 0.0, 3e-6, 4e-6, 1e-5, 0.0, 0.6, 0.8};
    std::vector<float> out(4);
    // 5e-6 is -106.02 dB and stays above the floor of -110, so only the zero bin is clamped, to
    // exactly that value.
    binsToDecibels(bins.data(), out.data(), out.size(), 1.0, 1e-12, -110.0f);
    EXPECT_EQ(out[0], -110.0f);
    EXPECT_NEAR(out[1], -106.0206f, 1e-4);
    EXPECT_NEAR(out[2], -100.0f, 1e-4);
    EXPECT_NEAR(out[3], 0.0f, 1e-6);
}

// The picture's single-precision transform may move a level by rounding, but never by more than one
// colour of the palette at the widest threshold, whatever the frame holds: full-scale tones whose
// side lobes reach the floor, faint noise, both at once, and broken samples.
TEST(PictureTransform, DrawsWithinOneColourOfTheDoublePrecisionTransform) {
    std::mt19937 random(20261218);
    const SpectrogramLevelMap colours(-120.0);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* name;
        double toneAmplitude;
        double noiseAmplitude;
    } frames[] = {{"tone", 1.0, 0.0},
                  {"tone in faint noise", 1.0, 1e-6},
                  {"noise", 0.0, 1.0},
                  {"quiet noise", 0.0, 1e-5},
                  {"silence", 0.0, 0.0}};
    for (int size : {64, 512, 4096}) {
        PictureTransform picture(size);
        SpectrumTransform exact(size);
        ASSERT_EQ(picture.binCount(), exact.binCount());
        for (const auto kind : {WindowKind::Hann, WindowKind::Blackman, WindowKind::Rectangular}) {
            const auto window = windowCoefficients(kind, size);
            for (const auto& frame : frames) {
                auto samples = randomFrame(size, random);
                // 37.3 cycles do not fit the frame, so the tone leaks into side lobes. With 64
                // samples it lies above half the sample rate and folds back to 26.7 cycles.
                for (int i = 0; i < size; ++i)
                    samples[std::size_t(i)] = static_cast<float>(
                        frame.noiseAmplitude * samples[std::size_t(i)] +
                        frame.toneAmplitude * std::sin(2.0 * 3.141592653589793 * 37.3 * i / size));
                // Even the silent frame gets a broken sample, at index 21, 170 or 1365 depending
                // on the size.
                samples[std::size_t(size / 3)] = nan;
                std::vector<float> drawn(std::size_t(picture.binCount()));
                std::vector<float> expected(drawn.size());
                picture.decibels(samples.data(), window.data(), 1e-8, -120.0f, drawn.data());
                exact.transform(samples.data(), window.data());
                exact.decibels(1e-8, -120.0f, expected.data());
                // A tiny difference beside a colour boundary already moves the index by one, so
                // equality would be too strict.
                for (std::size_t k = 0; k < drawn.size(); ++k)
                    ASSERT_LE(std::abs(colours.index(drawn[k]) - colours.index(expected[k])), 1)
                        << frame.name << " N=" << size << " k=" << k << ": " << drawn[k] << " vs "
                        << expected[k];
            }
        }
    }
}

TEST(SpectrumTransform, RejectsSizesThatAreNotPowersOfTwo) {
    for (int size : {0, -4, 3, 100, 1000})
        EXPECT_THROW(SpectrumTransform{size}, std::invalid_argument) << size;
    // One is two to the power of zero, so it is accepted although it yields no bins.
    EXPECT_EQ(SpectrumTransform(1).binCount(), 0);
    for (int size : {0, -4, 3, 100})
        EXPECT_THROW(PictureTransform{size}, std::invalid_argument) << size;
}

} // namespace
} // namespace kolibra
