/*
 * Checks the selection filters at three levels: the Q values that shape the sections, one biquad
 * run in place over a vector, and whole cascades run over channel arrays. The helpers make test
 * tones and measure what comes out, so most expectations are gains or peaks and not stored
 * waveforms. Where two routes should agree, the tests run both and compare them, as with single
 * sections against the cascade. Steady-state measurements skip the head of the output, because a
 * filter starts from rest and needs time to settle.
 */
#include "audio/SelectionFilters.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>
#include <random>

using namespace kolibra;

namespace {

// Copies the samples out, so that two arrays compare by content and not by where they are stored.
std::vector<float> values(const SampleArray& a) {
    return {a.begin(), a.end()};
}

// The phase starts at zero and the value is rounded to float only at the end. Tests that measure a
// gain divide by the default amplitude of 0.5, so changing it changes their results.
std::vector<float> sine(std::size_t n, double frequency, double rate, double amplitude = 0.5) {
    std::vector<float> out(n);
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = float(amplitude * std::sin(2 * std::numbers::pi * frequency * double(i) / rate));
    }
    return out;
}

// The amplitude of a steady sine from its RMS over whole periods.
double amplitude(std::span<const float> samples) {
    double sum = 0;
    for (const float x : samples) {
        sum += double(x) * double(x);
    }
    // A sine of amplitude A has a mean square of A² / 2, so doubling the mean before the root
    // gives A back: for 0.5 the mean square is 0.125 and the root of 0.25 is 0.5. An empty span
    // would divide zero by zero.
    return std::sqrt(2.0 * sum / double(samples.size()));
}

// Gives 0 for an empty span. A NaN sample is skipped, because std::max keeps its first argument
// when the comparison is false, so output that is NaN throughout also has a peak of 0.
double peak(std::span<const float> samples) {
    double m = 0;
    for (const float x : samples) {
        m = std::max(m, std::abs(double(x)));
    }
    return m;
}

} // namespace

// An order of N gives N / 2 sections, lowest Q first. The elliptic rows are the Butterworth rows
// times 1.35: 0.70711 × 1.35 = 0.95459.
TEST(SelectionFilters, SectionQualitiesFollowTheTable) {
    struct Case {
        int order;
        FilterFamily family;
        std::vector<double> q;
    };
    const Case cases[] = {
        {2, FilterFamily::Butterworth, {0.70711}},
        {4, FilterFamily::Butterworth, {0.54120, 1.30656}},
        {6, FilterFamily::Butterworth, {0.51764, 0.70711, 1.93185}},
        {8, FilterFamily::Butterworth, {0.50980, 0.60134, 0.89998, 2.56292}},
        {2, FilterFamily::Elliptic, {0.95459}},
        {4, FilterFamily::Elliptic, {0.73061, 1.76386}},
        {6, FilterFamily::Elliptic, {0.69881, 0.95459, 2.60800}},
        {8, FilterFamily::Elliptic, {0.68822, 0.81182, 1.21497, 3.45994}},
    };
    for (const Case& c : cases) {
        const std::vector<double> q = sectionQualities(c.order, c.family);
        // Stops on a wrong count, since the loop below indexes the expected values by the size of
        // the result.
        ASSERT_EQ(q.size(), c.q.size()) << c.order;
        for (std::size_t k = 0; k < q.size(); ++k) {
            // The table is rounded to five decimals, so the tolerance is half a unit in the last
            // place.
            EXPECT_NEAR(q[k], c.q[k], 5e-6) << "order " << c.order << " section " << k;
        }
    }
}

// The upper bound is 1 Hz below half the rate: 38,400 / 2 - 1 = 19,199. The lower bound is 1 Hz
// and also takes in zero, negative and NaN input. At a rate of 3 the upper bound would be 0.5,
// below the lower one, and the lower one wins.
TEST(SelectionFilters, CutoffIsClampedBelowNyquist) {
    struct Case {
        double typed, rate, used;
    };
    const Case cases[] = {
        {30'000, 38'400, 19'199}, {0, 38'400, 1},           {NAN, 38'400, 1}, {-50, 48'000, 1},
        {1'000, 48'000, 1'000},   {19'199, 38'400, 19'199}, {10'000, 3, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(clampCutoff(c.typed, c.rate), c.used) << c.typed << " at " << c.rate;
    }
}

TEST(SelectionFilters, FirstOutputIsB0TimesTheFirstInput) {
    // Order 2 Butterworth low-pass at 1 kHz and 48 kHz: b0 / a0 ≈ 0.0039161.
    std::vector<float> samples = {0.8f, 0.8f};
    // With no earlier input or output in the state, the first output has a single term, b0 / a0
    // times the first sample.
    applyBiquad(samples, 0, 2, 48'000, 1'000, FilterKind::Lowpass,
                sectionQualities(2, FilterFamily::Butterworth)[0]);
    EXPECT_NEAR(samples[0] / 0.8, 0.0039161, 5e-7);

    // Order 2 has a single section, so the cascade does the same work as the one biquad above and
    // both samples must agree.
    const SampleChannels filtered = filterChannels({SampleArray({0.8f, 0.8f})}, {0, 2}, 48'000, 1'000,
                                                   FilterKind::Lowpass, 2, FilterFamily::Butterworth, {});
    EXPECT_FLOAT_EQ(filtered[0][0], samples[0]);
    EXPECT_FLOAT_EQ(filtered[0][1], samples[1]);
}

// The range is half-open: 40 is the first sample filtered and 60 the first one left alone, so 39
// and 60 are the neighbours that show an error of one.
TEST(SelectionFilters, OnlyTheRangeIsTouchedAndItStartsFromRest) {
    std::vector<float> samples(100, 0.5f);
    applyBiquad(samples, 40, 60, 48'000, 1'000, FilterKind::Lowpass, 0.70711);
    for (int i : {0, 39, 60, 99}) {
        EXPECT_EQ(samples[std::size_t(i)], 0.5f) << i;
    }
    // A selection that starts in a loud steady signal begins with a transient from zero.
    EXPECT_LT(samples[40], 0.01f);
    // The output climbs from about 0.002 (0.5 × 0.0039) towards the steady 0.5 of its input.
    EXPECT_GT(samples[59], samples[40]);
}

TEST(SelectionFilters, CascadeRunsTheSectionsInOrder) {
    // Running applyBiquad section by section over the whole range gives the cascade, up to the 32-bit
    // rounding between sections that filterChannels avoids.
    std::mt19937 random(7);
    // The fixed seed repeats the same noise from run to run, so a failure can be reproduced.
    std::uniform_real_distribution<float> noise(-0.9f, 0.9f);
    std::vector<float> input(4'000);
    for (float& x : input) {
        x = noise(random);
    }
    for (const FilterKind kind : {FilterKind::Lowpass, FilterKind::Highpass}) {
        for (const FilterFamily family : {FilterFamily::Butterworth, FilterFamily::Elliptic}) {
            std::vector<float> expected = input;
            for (const double q : sectionQualities(8, family)) {
                // Works in place, so each section reads what the one before it wrote, already
                // rounded to 32 bits.
                applyBiquad(expected, 1'000, 3'000, 96'000, 5'000, kind, q);
            }
            const SampleChannels out =
                filterChannels({SampleArray(input)}, {1'000, 3'000}, 96'000, 5'000, kind, 8, family, {});
            // Compares the whole array and not just 1,000 to 3,000, so samples changed outside the
            // range would show as well.
            for (std::size_t i = 0; i < input.size(); ++i) {
                ASSERT_NEAR(out[0][qsizetype(i)], expected[i], 2e-5) << i;
            }
        }
    }
}

TEST(SelectionFilters, ButterworthResponseMatchesTheBilinearDesign) {
    // |H(f)| = 1 / sqrt(1 + (tan(pi f / fs) / tan(pi fc / fs))^(±2N)) for the pre-warped digital Butterworth.
    const double rate = 48'000;
    const double cutoff = 4'000;
    for (const FilterKind kind : {FilterKind::Lowpass, FilterKind::Highpass}) {
        for (const int order : filterOrders) {
            for (const double f : {1'000.0, 4'000.0, 8'000.0}) {
                // One second of a whole number of hertz. The half second measured below then holds
                // whole periods, 500 of them at 1 kHz, as amplitude() needs.
                const std::vector<float> in = sine(48'000, f, rate);
                const SampleChannels out = filterChannels({SampleArray(in)}, {0, 48'000}, rate, cutoff, kind,
                                                          order, FilterFamily::Butterworth, {});
                const double ratio =
                    std::tan(std::numbers::pi * f / rate) / std::tan(std::numbers::pi * cutoff / rate);
                // The sign mirrors the curve for the high-pass. At the cutoff itself the ratio is
                // 1, so the gain is 1 / √2 ≈ 0.707 for both kinds and for each order.
                const double exponent = kind == FilterKind::Lowpass ? 2.0 * order : -2.0 * order;
                const double gain = 1.0 / std::sqrt(1.0 + std::pow(ratio, exponent));
                // The last half second, once the transient has died away.
                const double measured = amplitude(out[0].span().subspan(24'000)) / 0.5;
                // The fixed part of the tolerance covers gains close to zero, where a purely
                // relative one would shrink to almost nothing.
                EXPECT_NEAR(measured, gain, 2e-3 + gain * 2e-3) << "order " << order << " at " << f << " Hz";
            }
        }
    }
}

TEST(SelectionFilters, EllipticRisesNearTheCutoff) {
    const std::vector<float> in = sine(48'000, 3'600, 48'000); // 1,800 whole periods in the last half
    const auto gainOf = [&](FilterFamily family) {
        const SampleChannels out =
            filterChannels({SampleArray(in)}, {0, 48'000}, 48'000, 4'000, FilterKind::Lowpass, 8, family, {});
        return amplitude(out[0].span().subspan(24'000)) / 0.5;
    };
    // 3.6 kHz lies just below the 4 kHz cutoff, where the higher section qualities lift the
    // response above unity.
    EXPECT_GT(gainOf(FilterFamily::Elliptic), 1.1);
    // The Butterworth formula gives about 0.92 here: the tangent ratio is 0.896, and its 16th
    // power is about 0.17.
    EXPECT_LT(gainOf(FilterFamily::Butterworth), 1.0);
}

// Both channels start with the same tone, so a difference afterwards comes from the channel
// argument, here index 1.
TEST(SelectionFilters, OnlyTheChosenChannelIsFiltered) {
    const SampleChannels stereo = {SampleArray(sine(1'000, 9'000, 48'000)),
                                   SampleArray(sine(1'000, 9'000, 48'000))};
    const SampleChannels out = filterChannels(stereo, {0, 1'000}, 48'000, 1'000, FilterKind::Lowpass, 4,
                                              FilterFamily::Butterworth, 1);
    EXPECT_EQ(out[0].data(), stereo[0].data()); // the input array itself
    EXPECT_NE(values(out[1]), values(stereo[1]));
    // 9 kHz is far above the 1 kHz cutoff, so the settled output is nearly silent. The first 500
    // samples are left out because they hold the starting transient.
    EXPECT_LT(peak(out[1].span().subspan(500)), 0.01);
}

TEST(SelectionFilters, NonFiniteSamplesEnterAsSilence) {
    // One NaN or infinity would otherwise make the sections' state NaN, and every later output with it.
    const std::vector<float> tone = sine(4'000, 2'000, 48'000);
    for (const float hostile :
         {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
          std::numeric_limits<float>::quiet_NaN()}) {
        std::vector<float> samples = tone;
        std::vector<float> silenced = tone;
        // The two inputs differ at this one sample. Equal outputs therefore mean that the filter
        // took the non-finite value as 0.
        samples[1'000] = hostile;
        silenced[1'000] = 0.0F;
        std::vector<float> out(samples.size());
        std::vector<float> expected(samples.size());
        // A cascade carries state from sample to sample, so each input gets a new one that starts
        // from rest.
        filterCascade(48'000, 5'000, FilterKind::Lowpass, 8, FilterFamily::Elliptic).process(samples, out);
        filterCascade(48'000, 5'000, FilterKind::Lowpass, 8, FilterFamily::Elliptic)
            .process(silenced, expected);
        EXPECT_EQ(out, expected) << hostile;
        // The 2 kHz tone passes below the 5 kHz cutoff. This rules out two outputs that agree only
        // because both went silent after the bad sample.
        EXPECT_GT(peak(std::span(out).subspan(3'000)), 0.1) << hostile;
    }
}
