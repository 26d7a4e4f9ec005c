#include "ExampleRecording.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kolibra::examples {
namespace {

constexpr double pi = 3.14159265358979323846;

/** xorshift64*: small, fast and the same everywhere. */
class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t next() {
        m_state ^= m_state >> 12;
        m_state ^= m_state << 25;
        m_state ^= m_state >> 27;
        return m_state * 0x2545F4914F6CDD1DULL;
    }
    /** Uniform in [0, 1). */
    double uniform() { return static_cast<double>(next() >> 11) * 0x1p-53; }
    double between(double low, double high) { return low + (high - low) * uniform(); }
    /** Roughly normal (sum of four uniforms), unit variance. */
    double gaussian() { return (uniform() + uniform() + uniform() + uniform() - 2.0) * 1.7320508075688772; }

private:
    std::uint64_t m_state;
};

/** sin(2π·turns) from a Taylor polynomial on a quarter period. */
double sineOfTurns(double turns) {
    double t = turns - std::floor(turns);
    if (t >= 0.5) {
        t -= 1.0;
    }
    if (t > 0.25) {
        t = 0.5 - t;
    } else if (t < -0.25) {
        t = -0.5 - t;
    }
    const double x = 2.0 * pi * t;
    const double x2 = x * x;
    double term = x;
    double sum = x;
    for (int n = 1; n <= 9; ++n) {
        term = -term * x2 / static_cast<double>((2 * n) * (2 * n + 1));
        sum += term;
    }
    return sum;
}

enum class CallShape { SteepFm, FmQcf, Qcf };

/** The frequency (Hz) of a call at fraction x ∈ [0, 1] of its length. */
double callFrequency(CallShape shape, double x, double end) {
    const double rest = 1.0 - x;
    switch (shape) {
    case CallShape::SteepFm: // 90 → 25 kHz, steepest at the start, like a Myotis.
        return 25'000.0 + 65'000.0 * rest * rest;
    case CallShape::FmQcf: // a short sweep from 70 kHz into a tail near 45 kHz, like a pipistrelle.
        return end + 25'000.0 * rest * rest * rest * rest * rest * rest + 800.0 * rest;
    case CallShape::Qcf: // a shallow call near 20 kHz, like a noctule.
        return end + 4'000.0 * rest * rest * rest;
    }
    return end;
}

struct Pass {
    CallShape shape;
    double begin, end;           // seconds
    double minLength, maxLength; // call length, seconds
    double minPeriod, maxPeriod; // call onset to onset, seconds
    double endFrequency;         // Hz
    double peak;                 // amplitude at the pass's closest point
    double harmonic;             // relative level of the second harmonic
};

/** Adds one call: a sweep with a Hann envelope, phase accumulated sample by sample. */
void addCall(std::vector<double>& out, const Pass& pass, double onset, double length, double amplitude) {
    const auto first = static_cast<std::size_t>(onset * sampleRate);
    const auto frames = static_cast<std::size_t>(length * sampleRate);
    double phase = 0.0;
    for (std::size_t i = 0; i < frames && first + i < out.size(); ++i) {
        const double x = static_cast<double>(i) / static_cast<double>(frames);
        const double envelope = sineOfTurns(0.5 * x) * sineOfTurns(0.5 * x);
        phase += callFrequency(pass.shape, x, pass.endFrequency) / sampleRate;
        phase -= std::floor(phase);
        const double wave = sineOfTurns(phase) + pass.harmonic * sineOfTurns(2.0 * phase);
        out[first + i] += amplitude * envelope * wave;
    }
}

} // namespace

ExampleRecording synthesiseExample() {
    Random random(0x6B6F6C69627261ULL);
    std::vector<double> mix(frameCount, 0.0);
    std::vector<PlacedCall> placed;
    const Pass passes[] = {
        {CallShape::FmQcf, 0.05, 1.65, 0.005, 0.007, 0.080, 0.100, 45'000.0, 0.45, 0.05},
        {CallShape::SteepFm, 0.40, 2.30, 0.002, 0.004, 0.060, 0.075, 25'000.0, 0.30, 0.15},
        {CallShape::Qcf, 1.20, 2.95, 0.008, 0.010, 0.100, 0.120, 20'000.0, 0.40, 0.10},
    };
    for (const Pass& pass : passes) {
        for (double onset = pass.begin + random.between(0.0, pass.minPeriod); onset < pass.end;
             onset += random.between(pass.minPeriod, pass.maxPeriod)) {
            // Louder as the bat flies by the microphone, with call-to-call variation.
            const double closeness = sineOfTurns(0.5 * (onset - pass.begin) / (pass.end - pass.begin));
            const double amplitude = pass.peak * (0.15 + 0.85 * closeness) * random.between(0.8, 1.0);
            const double length = random.between(pass.minLength, pass.maxLength);
            addCall(mix, pass, onset, length, amplitude);
            placed.push_back({onset, length});
        }
    }
    // A quiet detector's hiss: about −100 dB per bin at N = 512, so the background stays near the
    // weakest colour of the default palette and the calls stand out as they do in field recordings.
    std::vector<float> samples(frameCount);
    for (std::size_t i = 0; i < frameCount; ++i) {
        samples[i] = static_cast<float>(mix[i] + 0.0003 * random.gaussian());
    }
    std::sort(placed.begin(), placed.end(),
              [](const PlacedCall& a, const PlacedCall& b) { return a.onset < b.onset; });
    return {std::move(samples), std::move(placed)};
}

} // namespace kolibra::examples
