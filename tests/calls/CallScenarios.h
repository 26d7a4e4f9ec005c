#pragma once

// Recordings for the accuracy tests and the benchmark: bat-like passes of calls of every shape, drawn
// from a fixed seed, with the truth of each call.

#include "support/SyntheticCalls.h"

#include <random>

namespace kolibra::test {

struct PassOptions {
    double realRate = 384'000;
    double duration = 3;
    NoiseKind noise = NoiseKind::White;
    double snrDb = 10;
    /** Shares of calls followed by an echo and carrying a second harmonic. */
    double echoes = 0.3;
    double harmonics = 0.3;
    /** Clicks and bursts of noise per second, between calls. */
    double clicksPerSecond = 3;
    double burstsPerSecond = 1;
    std::uint64_t seed = 7;
};

/**
 * Calls one after another, 25 to 70 ms apart: linear, exponential and hyperbolic sweeps of 1.5 to 6 ms
 * and constant-frequency calls of 8 to 30 ms with a sweeping tail, most with sharp edges and a quarter
 * with bell-shaped envelopes, between 20 and 110 kHz. Echoes arrive 3 to 12 ms after their call ends,
 * 12 to 20 dB weaker; clicks and bursts fall between calls and their echoes.
 */
inline SyntheticRecording batPass(const PassOptions& options) {
    SyntheticRecording recording;
    recording.realRate = options.realRate;
    recording.duration = options.duration;
    recording.noise = options.noise;
    recording.seed = options.seed;
    std::mt19937_64 random(options.seed);
    const auto between = [&](double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random);
    };
    const double top = std::min(110'000.0, options.realRate / 2 - 15'000);
    double t = between(0.01, 0.03);
    int index = 0;
    while (true) {
        SyntheticCall call;
        call.shape = static_cast<CallShape>(index++ % 4);
        call.start = t;
        call.snrDb = options.snrDb;
        switch (call.shape) {
        case CallShape::LinearFm:
        case CallShape::ExponentialFm:
        case CallShape::HyperbolicFm:
            call.startFrequency = between(60'000, top);
            call.endFrequency = between(22'000, 45'000);
            call.duration = between(0.0015, 0.006);
            break;
        case CallShape::ConstantWithTail:
            call.duration = between(0.008, 0.03);
            call.startFrequency = between(25'000, top);
            call.endFrequency =
                call.startFrequency - between(8'000, std::min(20'000.0, call.startFrequency - 18'000));
            call.tailDuration = between(0.001, 0.0025);
            break;
        }
        // No sweep steeper than 25 kHz/ms: the steepest start is at 0.
        const double steepest = (callFrequency(call, 0) - callFrequency(call, 1e-6)) / 1e-6;
        call.duration *= std::max(1.0, steepest / 2.5e7);
        call.envelope = index % 4 == 1 ? Envelope::Bell : Envelope::Flat;
        if (between(0, 1) < options.harmonics) {
            call.harmonic = between(0.2, 0.4);
        }
        double quietFrom = t + call.duration;
        if (between(0, 1) < options.echoes) {
            call.echoDelay = call.duration + between(0.003, 0.012);
            call.echoAttenuationDb = between(12, 20);
            quietFrom = t + call.echoDelay + call.duration;
        }
        const double next = quietFrom + between(0.025, 0.07);
        if (next + 0.04 > options.duration) {
            break;
        }
        recording.calls.push_back(call);
        // Distractors in the quiet time before the next call, clear of this call's echo.
        const double gap = next - quietFrom - 0.004;
        if (between(0, 1) < options.clicksPerSecond * (next - t)) {
            recording.distractors.push_back({SyntheticDistractor::Kind::Click,
                                             quietFrom + 0.002 + between(0, gap - 0.001), 0.00015,
                                             between(15, 30)});
        } else if (between(0, 1) < options.burstsPerSecond * (next - t)) {
            const double length = std::min(gap, between(0.005, 0.02));
            recording.distractors.push_back({SyntheticDistractor::Kind::Burst,
                                             quietFrom + 0.002 + between(0, gap - length), length,
                                             between(10, 20)});
        }
        t = next;
    }
    return recording;
}

} // namespace kolibra::test
