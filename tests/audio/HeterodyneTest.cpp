#include "PlaybackFixtures.h"
#include "audio/BufferHeterodynePlayer.h"
#include "audio/HeterodyneSynthesizer.h"
#include "audio/HeterodyneTuning.h"
#include "audio/OfflineAudioOutput.h"
#include "audio/StreamingHeterodynePlayer.h"

#include <gtest/gtest.h>

namespace kolibra {
namespace {

using test::SignalSource;

struct Heard {
    std::vector<float> samples;
    double step = 0.0;
};

/** What the in-memory heterodyne plays of `samples` for `frames` output samples (the first 4,096 skipped). */
Heard heterodyne(const std::vector<float>& samples, double rate, double factor, double beat, qsizetype frames,
                 double startTime = 0.0, double endTime = -1.0) {
    OfflineAudioOutput output(48000);
    BufferHeterodynePlayer player(output, {[] {}, [] {}});
    HeterodyneStart options;
    options.startTime = startTime;
    options.loopStartTime = startTime;
    options.endTime = endTime < 0 ? double(samples.size()) / rate : endTime;
    options.frequency = beat;
    options.interpretationFactor = factor;
    options.samples = SampleArray(samples);
    options.sampleRate = rate;
    player.start(options);
    output.takeMono(4096);
    return {output.takeMono(frames), player.step()};
}

TEST(Heterodyne, HearsTheDifferenceFrequency) {
    struct Case {
        const char* name;
        double rate;
        double factor;
        double tone;
        double beat;
        double step;
    };
    // Above one source sample per output sample the mixing runs at the source rate; below it, at the
    // output's.
    for (const Case& c : {Case{"384 kHz recording", 384000, 1, 31000, 30000, 8.0},
                          Case{"time-expanded 38.4 kHz, factor 10", 38400, 10, 3100, 30000, 8.0},
                          Case{"38.4 kHz at its own pace", 38400, 1, 11000, 10000, 0.8}}) {
        const Heard heard = heterodyne(test::sine(c.tone, c.rate, 2.0), c.rate, c.factor, c.beat, 24000);
        EXPECT_DOUBLE_EQ(heard.step, c.step) << c.name;
        EXPECT_NEAR(test::dominantFrequency(heard.samples, 48000, 100, 20000, 20), 1000, 20) << c.name;
    }
}

TEST(Heterodyne, ACallFarFromTheBeatMakesNoFalseTone) {
    // A 55 kHz call heard with a 40 kHz beat on a time-expanded file: without band-limiting the call and
    // the beat both fold at the output rate and meet as a 1 kHz tone.
    const Heard heard = heterodyne(test::sine(5500, 38400, 2.0, 0.9), 38400, 10, 40000, 24000);
    EXPECT_LT(test::levelDb(heard.samples, 1000, 48000), -60.0);
    EXPECT_LT(test::loudestLevelDb(heard.samples, 48000, 100, 5000), -50.0);
}

TEST(Heterodyne, AToneAtTheBeatFrequencyGivesANearlyConstantLevel) {
    const Heard heard = heterodyne(test::sine(30000, 384000, 2.0), 384000, 1, 30000, 24000);
    EXPECT_LT(test::loudestLevelDb(heard.samples, 48000, 100, 20000), -40.0);
}

TEST(Heterodyne, NeverExceedsFullScale) {
    for (double rate : {384000.0, 38400.0}) {
        std::vector<float> loud = test::sine(rate / 12.8, rate, 1.0, 1.0);
        std::transform(loud.begin(), loud.end(), loud.begin(), [](float s) { return s >= 0 ? 1.0F : -1.0F; });
        const Heard heard = heterodyne(loud, rate, 1, rate / 12.8 - 500, 24000);
        EXPECT_LE(test::peak(heard.samples), 1.0) << rate;
        EXPECT_GT(test::peak(heard.samples), 0.5) << rate;
    }
}

TEST(Heterodyne, LoopsOverItsRangeWithoutAGap) {
    for (double rate : {384000.0, 38400.0}) {
        const double factor = rate == 38400.0 ? 10.0 : 1.0;
        const double tone = 31000.0 / factor;
        // 0.1 s of sound, looped for 0.5 s of output.
        const Heard heard = heterodyne(test::sine(tone, rate, 1.0), rate, factor, 30000, 24000, 0.2, 0.3);
        int silentRun = 0;
        int longest = 0;
        for (float s : heard.samples) {
            silentRun = std::abs(s) < 1e-4F ? silentRun + 1 : 0;
            longest = std::max(longest, silentRun);
        }
        EXPECT_LT(longest, 5) << rate;
        EXPECT_NEAR(test::dominantFrequency(heard.samples, 48000, 100, 5000, 20), 1000, 40) << rate;
    }
}

TEST(Heterodyne, StreamedPlayerLoopsAndWaitsForItsData) {
    SignalSource signal({test::sine(31000, 384000, 3.0)}, 384000);
    OfflineAudioOutput output(48000);
    int starts = 0;
    StreamingHeterodynePlayer player(output, {[&] { ++starts; }, [] {}});
    HeterodyneStart options;
    options.startTime = 1.5;
    options.loopStartTime = 1.0;
    options.endTime = 2.0;
    options.frequency = 30000;
    options.source = std::make_shared<const StreamedSource>(StreamedSource{1, 3.0, signal.reader(), 384000});
    player.start(options);
    ASSERT_TRUE(test::waitUntil([&] { return player.active(); }));
    EXPECT_EQ(starts, 1);
    EXPECT_DOUBLE_EQ(player.currentTime(384000), 1.5);
    // 0.75 s of output: past the loop's end and back round from 1 s.
    output.takeMono(36000);
    EXPECT_GE(player.currentTime(384000), 1.0);
    EXPECT_LT(player.currentTime(384000), 1.5);
    const auto heard = output.takeMono(24000);
    EXPECT_NEAR(test::dominantFrequency(heard, 48000, 100, 5000, 20), 1000, 20);
    player.setFrequency(29000);
    output.takeMono(4096);
    EXPECT_NEAR(test::dominantFrequency(output.takeMono(24000), 48000, 100, 5000, 20), 2000, 20);
    player.stop(true);
    EXPECT_FALSE(player.active());
    EXPECT_DOUBLE_EQ(player.currentTime(384000), 0.0);
}

TEST(Heterodyne, ANewFrequencyGlidesOverTheNextBlockWithoutAJump) {
    // A constant source makes the mixer's output the oscillator itself: cos φ, filtered and scaled.
    const std::vector<float> constant(1 << 20, 0.5F);
    const SourceRunLookup lookup = [&](qint64 index) {
        return index < qint64(constant.size())
                   ? SourceRun{constant.data() + index, qint64(constant.size()) - index, false}
                   : SourceRun{};
    };
    const auto crossings = [](const std::vector<float>& s, std::size_t from, std::size_t to) {
        int count = 0;
        for (std::size_t i = from + 1; i < to; ++i) {
            count += (s[i - 1] < 0) != (s[i] < 0) ? 1 : 0;
        }
        return count;
    };
    constexpr int block = 2048;
    // At one source sample per output sample, and at eight (mixed at the source's rate, then decimated).
    for (const double step : {1.0, 8.0}) {
        SCOPED_TRACE(step);
        HeterodyneSynthesizer synthesizer(48000, step);
        std::vector<float> out(5 * block);
        double position = 0;
        const LoopRange loop{0, double(constant.size())};
        // A steady 0 Hz, then 1 kHz set between two blocks, then held.
        for (int b = 0; b < 5; ++b) {
            const double frequency = b < 2 ? 0.0 : 1000.0;
            ASSERT_EQ(synthesizer.render(out.data() + b * block, block, position, loop, frequency, lookup),
                      block);
        }
        // A step would cross zero 21 times in the first quarter of the block; a glide from 0 Hz barely turns.
        EXPECT_LE(crossings(out, 2 * block, 2 * block + block / 4), 4);
        // Once there (past the decimator's delay), the frequency is the one set: 85 crossings a block.
        EXPECT_NEAR(crossings(out, 4 * block, 5 * block), 85, 2);
        // The phase never jumps: from sample to sample the level moves no more than a 1 kHz cosine can.
        float largest = 0;
        for (std::size_t i = block + 1; i < out.size(); ++i) {
            largest = std::max(largest, std::abs(out[i] - out[i - 1]));
        }
        EXPECT_LT(largest, float(0.9 * 2 * M_PI * 1000 / 48000 * 1.1));
    }
}

TEST(HeterodyneTuning, WheelStepsAndLimits) {
    struct Case {
        double from;
        bool up;
        bool shift;
        double viewTop;
        double factor;
        double to;
    };
    for (const Case& c : {Case{40000, true, true, 192000, 1, 40100},
                          Case{40000, true, false, 192000, 1, 41000}, Case{500, false, false, 192000, 1, 0},
                          Case{19500, true, false, 2000, 10, 20000}, Case{0, true, false, 0, 10, 1}}) {
        EXPECT_DOUBLE_EQ(tuneHeterodyneWithWheel(c.from, c.up, c.shift, c.viewTop, c.factor), c.to)
            << c.from << (c.up ? " up" : " down");
    }
}

TEST(HeterodyneTuning, PointerAndMarker) {
    EXPECT_DOUBLE_EQ(heterodyneFrequencyAt(4000, 10), 40000);
    EXPECT_DOUBLE_EQ(heterodyneFrequencyAt(-5, 10), 0);
    EXPECT_DOUBLE_EQ(heterodyneMarkerTopPercent(40000, 10, 0, 19200), (1 - 4000.0 / 19200) * 100);
    EXPECT_LT(heterodyneMarkerTopPercent(40000, 1, 0, 19200), 0.0) << "above the view";
}

} // namespace
} // namespace kolibra
