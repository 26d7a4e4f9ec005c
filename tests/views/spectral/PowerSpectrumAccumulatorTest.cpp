/*
 * Checks that a power spectrum gathered piece by piece agrees with computePowerSpectrum, which
 * gets the whole block at once and serves as the reference. The accumulator is told the total
 * sample count when it is built and from it picks one of two stores: exact values, which must
 * match bit for bit, or a histogram, which may be off by half a bucket. Samples are then added in
 * order and the points are read at the end. The last test covers the mixing of channels into one
 * signal.
 */
#include "views/spectral/PowerSpectrumAccumulator.h"

#include <gtest/gtest.h>
#include <random>

namespace kolibra {
namespace {

std::vector<float> noisyTones(std::size_t count, unsigned seed) {
    // Tones whose level drifts plus noise, so that each bin ranks its frames differently.
    std::mt19937 random(seed);
    std::normal_distribution<float> noise(0.0f, 0.05f);
    std::vector<float> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i);
        // The first tone's level swings between 0.1 and 0.5 about every 6283 samples. The second
        // tone rises in pitch, from 0.05 radians per sample at the start to 1.25 at sample
        // 200,000, so it crosses many bins.
        samples[i] = static_cast<float>((0.3 + 0.2 * std::sin(t * 1e-3)) * std::sin(0.3 * t) +
                                        0.1 * std::sin(0.05 * t + 3e-6 * t * t)) +
                     noise(random);
    }
    return samples;
}

std::vector<PowerSpectrumPoint>
fedInPieces(const std::vector<float>& samples, int size, std::size_t piece,
            std::int64_t exactValues = PowerSpectrumAccumulator::exactValueLimit) {
    // The total length has to be known here, before any sample arrives, because it decides between
    // exact values and the histogram.
    PowerSpectrumAccumulator accumulator(size, u"hann", std::int64_t(samples.size()), exactValues);
    for (std::size_t at = 0; at < samples.size(); at += piece) {
        // The last piece may be shorter: 65 samples in pieces of 64 come as 64 and 1.
        const std::size_t count = std::min(piece, samples.size() - at);
        accumulator.add(std::span<const float>(samples.data() + at, count));
    }
    return accumulator.result(48000.0);
}

// Frames run across the pieces' boundaries exactly as over the whole block, for every way of cutting it.
TEST(PowerSpectrumAccumulator, PiecesGiveTheSameSpectrumAsTheWholeBlock) {
    const struct {
        std::size_t count;
        int size;
    } blocks[] = {{10, 64}, {64, 64}, {65, 64}, {1000, 64}, {5003, 256}, {20000, 512}};
    for (const auto& block : blocks) {
        const auto samples = noisyTones(block.count, 3);
        PowerSpectrumRequest request{0, samples, 48000.0, block.size, QStringLiteral("hann")};
        const auto whole = computePowerSpectrum(request);
        for (std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{15}, std::size_t{16},
                                  std::size_t{63}, std::size_t{64}, std::size_t{65}, std::size_t{999}}) {
            const auto pieces = fedInPieces(samples, block.size, piece);
            ASSERT_EQ(pieces.size(), whole.size());
            for (std::size_t k = 0; k < whole.size(); ++k) {
                // Equality is exact on purpose: frames must be formed from the same samples and
                // summed in the same order, however the block is cut.
                ASSERT_EQ(pieces[k].decibels, whole[k].decibels)
                    << block.count << " samples in pieces of " << piece << ", bin " << k;
                ASSERT_EQ(pieces[k].frequency, whole[k].frequency);
            }
        }
    }
}

TEST(PowerSpectrumAccumulator, LongBlocksAreCountedInAFixedHistogramWithinHalfABucket) {
    const auto samples = noisyTones(200'000, 5);
    PowerSpectrumRequest request{0, samples, 48000.0, 256, QStringLiteral("hann")};
    const auto exact = computePowerSpectrum(request);

    // A limit of 1000 exact values is far too small for 200,000 samples, which forces the
    // histogram.
    PowerSpectrumAccumulator histogram(256, u"hann", std::int64_t(samples.size()), 1000);
    ASSERT_FALSE(histogram.isExact());
    EXPECT_GT(histogram.bucketWidth(), 0.0);
    EXPECT_LE(histogram.bucketWidth(), 0.051);
    histogram.add(samples);
    const auto approximate = histogram.result(48000.0);
    ASSERT_EQ(approximate.size(), exact.size());
    for (std::size_t k = 0; k < exact.size(); ++k) {
        // With a width of at most 0.051 dB, half a bucket allows an error of about 0.026 dB; the
        // 1e-9 covers rounding.
        ASSERT_NEAR(approximate[k].decibels, exact[k].decibels, histogram.bucketWidth() / 2 + 1e-9)
            << "bin " << k;
    }
}

TEST(PowerSpectrumAccumulator, HistogramKeepsSilenceAndLevelsPastFullScaleExact) {
    // All frames at the floor, and a constant far above full scale: each bin lies in one bucket.
    for (const float value : {0.0f, 50.0f}) {
        const std::vector<float> samples(4096, value);
        PowerSpectrumRequest request{0, samples, 48000.0, 64, QStringLiteral("rectangular")};
        const auto exact = computePowerSpectrum(request);
        PowerSpectrumAccumulator histogram(64, u"rectangular", 4096, 10);
        ASSERT_FALSE(histogram.isExact());
        histogram.add(samples);
        const auto points = histogram.result(48000.0);
        for (std::size_t k = 0; k < exact.size(); ++k) {
            // The tolerance is not half a bucket here: when all frames of a bin agree, the value
            // itself must come back, not the middle of its bucket.
            ASSERT_NEAR(points[k].decibels, exact[k].decibels, 1e-9) << value << ", bin " << k;
        }
    }
}

// 600 seconds at 384,000 samples each make 230,400,000. No sample is fed, as the store is already
// chosen on construction.
TEST(PowerSpectrumAccumulator, MemoryDoesNotGrowWithTheBlock) {
    // Ten minutes at 384 kHz: the store is the histogram, of a size set by the transform alone.
    PowerSpectrumAccumulator accumulator(512, u"hann", 230'400'000);
    EXPECT_FALSE(accumulator.isExact());
    PowerSpectrumAccumulator large(8192, u"hann", 230'400'000);
    // The longer transform has more bins to keep, and its buckets may be wider, up to 0.1 dB
    // instead of about 0.05.
    EXPECT_LE(large.bucketWidth(), 0.1);
}

TEST(PowerSpectrumAccumulator, AStopFlagEndsTheWorkBetweenFrames) {
    const auto samples = noisyTones(50'000, 9);
    std::atomic<bool> stop{false};
    PowerSpectrumAccumulator accumulator(64, u"hann", std::int64_t(samples.size()));
    // The accumulator keeps a pointer to the flag, so the flag must live as long as samples are
    // being added.
    accumulator.setStopFlag(&stop);
    accumulator.add(std::span<const float>(samples.data(), 1000));
    const auto framesBefore = accumulator.frameCount();
    EXPECT_GT(framesBefore, 0);
    stop = true;
    accumulator.add(std::span<const float>(samples.data() + 1000, 49'000));
    // The flag was already set when the call began, so none of the many frames in the 49,000 new
    // samples may be counted.
    EXPECT_EQ(accumulator.frameCount(), framesBefore);
}

TEST(PowerSpectrumMix, ChannelAloneOrTheMeanOfAllChannels) {
    const std::vector<float> left{1.0f, 2.0f, 3.0f};
    const std::vector<float> right{3.0f, -2.0f};
    const std::vector<std::span<const float>> stereo{left, right};
    const struct {
        std::optional<int> channel;
        std::vector<float> expected;
    } cases[] = {
        {std::nullopt, {2.0f, 0.0f, 1.5f}}, // a missing sample counts as 0
        {0, {1.0f, 2.0f, 3.0f}},
        {1, {3.0f, -2.0f, 0.0f}},
        {2, {0.0f, 0.0f, 0.0f}}, // no such channel
    };
    // The vector is reused between cases, so each mix must replace the old contents and size. In
    // the mean, the third sample is (3 + 0) / 2 = 1.5: the divisor stays the number of channels
    // even where one has ended.
    std::vector<float> out;
    for (const auto& c : cases) {
        mixForPowerSpectrum(stereo, c.channel, 3, out);
        EXPECT_EQ(out, c.expected) << c.channel.value_or(-1);
    }
}

} // namespace
} // namespace kolibra
