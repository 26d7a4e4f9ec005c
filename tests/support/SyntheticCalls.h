#pragma once

// Test recordings with known truth for the call detector: bat-like calls of several shapes over white or
// pink noise at a chosen signal-to-noise ratio, with harmonics, echoes, and clicks and bursts of noise
// that are not calls. Everything is drawn at the real rate; a time-expanded file holds the same samples
// declared at the rate divided by its factor.

#include <cstdint>
#include <vector>

namespace kolibra::test {

enum class CallShape {
    LinearFm,         ///< frequency moves at a constant rate
    ExponentialFm,    ///< log frequency moves at a constant rate
    HyperbolicFm,     ///< period moves at a constant rate: steep at high frequencies, slow at low ones
    ConstantWithTail, ///< a constant frequency, then a linear sweep to the end frequency
};

enum class NoiseKind { White, Pink };

enum class Envelope {
    Flat, ///< full level between raised-cosine ramps of 0.1 ms: sharp edges
    Bell  ///< sin² over the whole call, as many bats shape theirs: a clear maximum of energy, faint edges
};

/** One call. Times in real seconds, frequencies in real hertz. */
struct SyntheticCall {
    CallShape shape = CallShape::LinearFm;
    Envelope envelope = Envelope::Flat;
    double start = 0;
    double duration = 0.004;
    double startFrequency = 80'000;
    double endFrequency = 40'000;
    /** Length of the final sweep of a ConstantWithTail call, s. */
    double tailDuration = 0.0015;
    /**
     * Signal-to-noise ratio, dB: the call's mean power over its duration (harmonics included, echo not)
     * over the power of the noise within its band widened by 5 kHz on each side, [lowest − 5 kHz,
     * highest + 5 kHz]. The widening keeps the ratio meaningful for calls of nearly constant frequency.
     */
    double snrDb = 20;
    /** Amplitude of the second harmonic relative to the fundamental (0: none). */
    double harmonic = 0;
    /** Delay of an echo after the call's start (0: none), s, and its level below the call, dB. */
    double echoDelay = 0;
    double echoAttenuationDb = 15;
};

/** Sound that is not a call. */
struct SyntheticDistractor {
    enum class Kind {
        Click, ///< a broadband tick of 0.15 ms, like a stridulating insect's
        Burst  ///< broadband noise for `duration`, like rustling leaves
    };
    Kind kind = Kind::Click;
    double start = 0;
    double duration = 0.00015;
    /** Level over the noise, dB, over the whole band. */
    double levelDb = 20;
};

struct SyntheticRecording {
    double realRate = 384'000;
    double duration = 1;
    NoiseKind noise = NoiseKind::White;
    /** Standard deviation of the noise over the whole band (full scale is 1). */
    double noiseLevel = 0.001;
    std::vector<SyntheticCall> calls;
    std::vector<SyntheticDistractor> distractors;
    std::uint64_t seed = 1;
};

/** What a detector should report for a call, in real units. */
struct CallTruth {
    double start = 0;
    double end = 0;
    double startFrequency = 0;
    double endFrequency = 0;
    double lowFrequency = 0;
    double highFrequency = 0;
    /** The peak of the call's energy per hertz, from its envelope and sweep rate (200 Hz resolution). */
    double peakFrequency = 0;
    /** Frequency where the sweep is slowest in the last 40 % of the call. */
    double characteristicFrequency = 0;
};

/** The noise's one-sided power spectral density at a real frequency, full scale² per real hertz. */
double noiseDensity(const SyntheticRecording& recording, double frequency);

/** The samples at the real rate. */
std::vector<float> synthesize(const SyntheticRecording& recording);

CallTruth truthOf(const SyntheticCall& call);

/** The instantaneous frequency of a call at time t after its start, Hz. */
double callFrequency(const SyntheticCall& call, double t);

} // namespace kolibra::test
