#include "CallTestSupport.h"

#include <cmath>

using namespace kolibra;
using namespace kolibra::test;

namespace {

struct FloorCase {
    const char* name;
    double realRate;
    double factor;
    NoiseKind noise;
};

// The floor is a density per file hertz: a time-expanded file packs the same power into a band as many
// times narrower as it is slowed down.
TEST(NoiseFloor, IsTheDensityOfTheNoiseAtEachFrequency) {
    const FloorCase cases[] = {
        {"white, 384 kHz", 384'000, 1, NoiseKind::White},
        {"pink, 250 kHz", 250'000, 1, NoiseKind::Pink},
        {"white, 44.1 kHz time-expanded x10", 441'000, 10, NoiseKind::White},
    };
    for (const FloorCase& c : cases) {
        SCOPED_TRACE(c.name);
        SyntheticRecording recording;
        recording.realRate = c.realRate;
        recording.noise = c.noise;
        recording.duration = 2;
        const NoiseFloor floor = detect(synthesize(recording), c.realRate, c.factor).noiseFloor;
        ASSERT_FALSE(floor.isEmpty());
        EXPECT_DOUBLE_EQ(floor.sampleRate, c.realRate / c.factor);
        for (const double real : {20'000.0, 50'000.0, 100'000.0}) {
            const auto bin = std::size_t(std::lround(real / c.factor / floor.binSpacing));
            const double expected =
                10 * std::log10(noiseDensity(recording, bin * floor.binSpacing * c.factor) * c.factor);
            EXPECT_NEAR(floor.density[bin], expected, 1.0) << real << " Hz";
        }
    }
}

// A bat calling on one frequency nearly half of the time, as constant-frequency bats do, leaves the
// floor there where the noise is: the floor is a low percentile over time, not a mean.
TEST(NoiseFloor, IgnoresALongCallOnOneFrequency) {
    SyntheticRecording recording;
    recording.duration = 2;
    for (double t = 0.01; t < 1.95; t += 0.05) {
        SyntheticCall call;
        call.shape = CallShape::ConstantWithTail;
        call.start = t;
        call.duration = 0.022;
        call.startFrequency = 80'000;
        call.endFrequency = 70'000;
        call.snrDb = 30;
        recording.calls.push_back(call);
    }
    const CallDetectionResult result = detect(synthesize(recording), recording.realRate);
    EXPECT_EQ(result.calls.size(), recording.calls.size());
    const NoiseFloor& floor = result.noiseFloor;
    const auto bin = std::size_t(std::lround(80'000 / floor.binSpacing));
    EXPECT_NEAR(floor.density[bin], 10 * std::log10(noiseDensity(recording, 80'000)), 1.0);
}

// A minute of noise alone, half white and half pink, at the default threshold: at most one call.
TEST(NoiseFloor, PureNoiseGivesAtMostOneFalseCallPerMinute) {
    std::size_t calls = 0;
    for (const NoiseKind noise : {NoiseKind::White, NoiseKind::Pink}) {
        SyntheticRecording recording;
        recording.realRate = 250'000;
        recording.duration = 30;
        recording.noise = noise;
        recording.seed = 11;
        calls += detect(synthesize(recording), recording.realRate).calls.size();
    }
    EXPECT_LE(calls, 1u);
}

} // namespace
