#include "CallScenarios.h"
#include "CallTestSupport.h"

#include <cmath>
#include <set>
#include <string>

using namespace kolibra;
using namespace kolibra::test;

namespace {

// Signal-to-noise ratio, here and in the generator: the call's mean power over its duration over the
// power of the noise in the call's band widened by 5 kHz on each side (SyntheticCall::snrDb).
struct Scenario {
    const char* name;
    double realRate;
    double factor; // > 1: stored slowed down, as a time-expansion detector does
    NoiseKind noise;
    double snrDb;
    double echoes;
    double minimumRecallAndPrecision;
    bool measured; // the measurements are checked too
};

// Calls of every shape with clicks and bursts between them and some echoes; the strong-call case has
// an echo after every call, whose copy then stands well out of the noise.
const Scenario scenarios[] = {
    {"384 kHz, white noise, 10 dB", 384'000, 1, NoiseKind::White, 10, 0.3, 0.98, true},
    {"250 kHz, pink noise, 10 dB", 250'000, 1, NoiseKind::Pink, 10, 0.3, 0.98, true},
    {"38.4 kHz time-expanded x10, pink noise, 10 dB", 384'000, 10, NoiseKind::Pink, 10, 0.3, 0.98, true},
    {"500 kHz, white noise, 6 dB", 500'000, 1, NoiseKind::White, 6, 0.3, 0.90, false},
    {"44.1 kHz time-expanded x10, white noise, 6 dB", 441'000, 10, NoiseKind::White, 6, 0.3, 0.90, false},
    {"384 kHz, strong calls, an echo after each", 384'000, 1, NoiseKind::White, 30, 1.0, 0.98, true},
};

// The call's frequencies within 0.15 ms of an instant: where an edge lies is only known to a fraction of
// a millisecond, and the steep start of a sweep moves a few kHz in that time. For calls of nearly
// constant frequency at their edges this is the frequency there.
std::pair<double, double> frequenciesAround(const SyntheticCall& call, double at) {
    double low = HUGE_VAL;
    double high = 0;
    for (double d = -1.5e-4; d <= 1.5e-4; d += 1e-5) {
        const double f = callFrequency(call, at + d - call.start);
        low = std::min(low, f);
        high = std::max(high, f);
    }
    return {low, high};
}

void expectFrequencyNear(double measured, const SyntheticCall& call, double at, const char* what) {
    const auto [low, high] = frequenciesAround(call, at);
    EXPECT_GE(measured, low - 2000) << what << " of the call at " << call.start;
    EXPECT_LE(measured, high + 2000) << what << " of the call at " << call.start;
}

class CallAccuracy : public ::testing::TestWithParam<Scenario> {};

TEST_P(CallAccuracy, FindsThePlacedCallsAndMeasuresThem) {
    const Scenario& scenario = GetParam();
    PassOptions options;
    options.realRate = scenario.realRate;
    options.noise = scenario.noise;
    options.snrDb = scenario.snrDb;
    options.echoes = scenario.echoes;
    options.duration = 3;
    const SyntheticRecording recording = batPass(options);
    ASSERT_GE(recording.calls.size(), 40u);
    const CallDetectionResult result = detect(synthesize(recording), scenario.realRate, scenario.factor);

    const std::vector<int> match = matchCalls(result.calls, recording.calls);
    std::set<int> found;
    int right = 0;
    for (std::size_t i = 0; i < match.size(); ++i) {
        if (match[i] < 0 || !found.insert(match[i]).second) {
            continue; // noise, a click, a burst, an echo, or a call counted twice
        }
        ++right;
        if (!scenario.measured) {
            continue;
        }
        const Call& call = result.calls[i];
        const SyntheticCall& placed = recording.calls[std::size_t(match[i])];
        const CallTruth truth = truthOf(placed);
        // Edges are only sharp for calls that start and end at full level.
        if (placed.envelope == Envelope::Flat) {
            EXPECT_NEAR(call.start, truth.start, 0.0005) << "call at " << truth.start;
            EXPECT_NEAR(call.end, truth.end, 0.0005) << "call at " << truth.start;
            expectFrequencyNear(call.startFrequency, placed, truth.start, "start frequency");
            expectFrequencyNear(call.endFrequency, placed, truth.end, "end frequency");
        }
        // The peak is only sharp where the energy per hertz has a clear maximum: at the constant
        // frequency, or inside a bell-shaped sweep that slows down (a linear sweep spreads its energy
        // evenly).
        if (placed.shape == CallShape::ConstantWithTail ||
            (placed.envelope == Envelope::Bell && placed.shape != CallShape::LinearFm)) {
            EXPECT_NEAR(call.peakFrequency, truth.peakFrequency, 1000) << "call at " << truth.start;
        }
    }
    const double recall = double(right) / double(recording.calls.size());
    const double precision = result.calls.empty() ? 0.0 : double(right) / double(result.calls.size());
    // Kept in the test report (--gtest_output=xml), so that the figures can be followed over time.
    RecordProperty("recall", std::to_string(recall));
    RecordProperty("precision", std::to_string(precision));
    EXPECT_GE(recall, scenario.minimumRecallAndPrecision) << right << " of " << recording.calls.size();
    EXPECT_GE(precision, scenario.minimumRecallAndPrecision) << right << " of " << result.calls.size();
}

INSTANTIATE_TEST_SUITE_P(Scenarios, CallAccuracy, ::testing::ValuesIn(scenarios),
                         [](const ::testing::TestParamInfo<Scenario>& param) {
                             std::string name;
                             for (const char* c = param.param.name; *c; ++c) {
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             }
                             return name;
                         });

} // namespace
