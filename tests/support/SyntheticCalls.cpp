/*
 * Builds noisy recordings of synthetic calls and computes the values a detector should find in
 * them. Synthesis lays down the noise first, then adds each call and its echo, then the
 * distractors, and converts to float at the end. A call's waveform and its truth both come from
 * the same frequency and envelope functions, so they agree by construction. Noise power within a
 * call's band sets that call's gain, which ties its level to the requested signal-to-noise ratio.
 */
#include "support/SyntheticCalls.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <numbers>
#include <random>

namespace kolibra::test {

namespace {

constexpr double pi = std::numbers::pi;
constexpr double rampSeconds = 0.0001;
constexpr double snrMarginHz = 5000;

// Paul Kellet's pinking filter: six one-pole sections, a direct path and a one-sample delayed path.
constexpr std::array<double, 6> pinkPoles{0.99886, 0.99332, 0.96900, 0.86650, 0.55000, -0.7616};
// Paired with the poles by index: section i is gain / (1 - pole · z⁻¹).
constexpr std::array<double, 6> pinkGains{0.0555179, 0.0750759, 0.1538520, 0.3104856, 0.5329522, -0.0168980};
constexpr double pinkDirect = 0.5362;
constexpr double pinkDelayed = 0.115926;

// Amplitude at time t, zero outside the call. Flat ramps take at most a fifth of the duration, so
// a very short sound still reaches full level. For 4 ms the ramp is 0.1 ms, and at t = 0.05 ms the
// value is 0.5 - 0.5 · cos(π/2) = 0.5.
double envelope(double t, double duration, Envelope shape = Envelope::Flat) {
    if (t < 0 || t > duration) {
        return 0;
    }
    if (shape == Envelope::Bell) {
        const double s = std::sin(pi * t / duration);
        return s * s;
    }
    const double ramp = std::min(rampSeconds, duration / 5);
    const double edge = std::min(t, duration - t);
    return edge >= ramp ? 1.0 : 0.5 - 0.5 * std::cos(pi * edge / ramp);
}

// |H|² of the pinking filter at a frequency, as a share of the sample rate.
double pinkResponse(double cycles) {
    const std::complex<double> z = std::polar(1.0, -2 * pi * cycles); // z⁻¹
    std::complex<double> h = pinkDirect + pinkDelayed * z;
    for (std::size_t i = 0; i < pinkPoles.size(); ++i) {
        h += pinkGains[i] / (1.0 - pinkPoles[i] * z);
    }
    return std::norm(h);
}

// The share of the noise's power between two frequencies.
double noiseShare(const SyntheticRecording& recording, double low, double high) {
    const double nyquist = recording.realRate / 2;
    low = std::clamp(low, 0.0, nyquist);
    high = std::clamp(high, 0.0, nyquist);
    if (recording.noise == NoiseKind::White) {
        // White noise spreads evenly: a band of 35 to 85 kHz under a Nyquist frequency of 192 kHz
        // holds 50/192, about 26 %, of the power.
        return (high - low) / nyquist;
    }
    constexpr int steps = 4000;
    double band = 0;
    double total = 0;
    for (int i = 0; i < steps; ++i) {
        // Samples the middle of each step. The step width cancels in band / total, so it is never
        // multiplied in.
        const double f = (i + 0.5) / steps * nyquist;
        const double response = pinkResponse(f / recording.realRate);
        total += response;
        band += f >= low && f < high ? response : 0.0;
    }
    return band / total;
}

std::vector<double> noise(const SyntheticRecording& recording, std::size_t count, std::mt19937_64& random) {
    std::normal_distribution<double> gaussian(0.0, 1.0);
    std::vector<double> out(count);
    if (recording.noise == NoiseKind::White) {
        for (double& value : out) {
            value = recording.noiseLevel * gaussian(random);
        }
        return out;
    }
    // Unit-variance white noise through the filter has this variance.
    double variance = 0;
    constexpr int steps = 4000;
    for (int i = 0; i < steps; ++i) {
        variance += pinkResponse((i + 0.5) / steps / 2) / steps;
    }
    const double scale = recording.noiseLevel / std::sqrt(variance);
    // The filter starts from rest. Its slowest pole, 0.99886, has a time constant of about 877
    // samples, so the lowest frequencies take that long to build up.
    std::array<double, 6> state{};
    double delayed = 0;
    for (double& value : out) {
        const double white = gaussian(random);
        double pink = pinkDirect * white + pinkDelayed * delayed;
        for (std::size_t i = 0; i < state.size(); ++i) {
            state[i] = pinkPoles[i] * state[i] + pinkGains[i] * white;
            pink += state[i];
        }
        // Must follow the use of `delayed` above: it holds the previous white sample, not the
        // current one.
        delayed = white;
        value = scale * pink;
    }
    return out;
}

// The call's waveform at unit amplitude (fundamental at amplitude 1), sample by sample.
std::vector<double> waveform(const SyntheticCall& call, double rate) {
    const auto count = std::size_t(std::ceil(call.duration * rate));
    std::vector<double> out(count);
    double phase = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double t = double(i) / rate;
        const double f = callFrequency(call, t);
        // Phase is accumulated in cycles rather than computed as f · t, which would give the wrong
        // instantaneous frequency during a sweep.
        phase += f / rate;
        // Dropping whole cycles keeps the phase small and precise, and leaves both the sine and
        // its second harmonic unchanged.
        phase -= std::floor(phase);
        double value = std::sin(2 * pi * phase);
        // The harmonic is left out where it would reach the Nyquist frequency and alias. At a rate
        // of 384 kHz it sounds only while f is below 96 kHz.
        if (call.harmonic > 0 && 2 * f < rate / 2) {
            value += call.harmonic * std::sin(4 * pi * phase);
        }
        out[i] = envelope(t, call.duration, call.envelope) * value;
    }
    return out;
}

// Adds the wave at the nearest sample to `start`. The mix never grows: parts before its beginning
// or past its end are dropped, which is why the index is signed.
void addAt(std::vector<double>& mix, double rate, double start, const std::vector<double>& wave,
           double gain) {
    const auto first = std::ptrdiff_t(std::llround(start * rate));
    for (std::size_t i = 0; i < wave.size(); ++i) {
        const std::ptrdiff_t at = first + std::ptrdiff_t(i);
        if (at >= 0 && at < std::ptrdiff_t(mix.size())) {
            mix[std::size_t(at)] += gain * wave[i];
        }
    }
}

} // namespace

double noiseDensity(const SyntheticRecording& recording, double frequency) {
    const double nyquist = recording.realRate / 2;
    const double variance = recording.noiseLevel * recording.noiseLevel;
    if (recording.noise == NoiseKind::White) {
        // Spreads the variance over 0 to Nyquist, so the density integrates back to noiseLevel².
        return variance / nyquist;
    }
    // The filter's response there over its mean response across the band.
    constexpr int steps = 4000;
    double mean = 0;
    for (int i = 0; i < steps; ++i) {
        mean += pinkResponse((i + 0.5) / steps / 2) / steps;
    }
    return variance * pinkResponse(frequency / recording.realRate) / mean / nyquist;
}

double callFrequency(const SyntheticCall& call, double t) {
    // Times outside the call get the frequency at its nearer end. The duration must not be zero.
    const double x = std::clamp(t / call.duration, 0.0, 1.0);
    const double f0 = call.startFrequency;
    const double f1 = call.endFrequency;
    switch (call.shape) {
    case CallShape::LinearFm:
        return f0 + (f1 - f0) * x;
    case CallShape::ExponentialFm:
        return f0 * std::pow(f1 / f0, x);
    case CallShape::HyperbolicFm:
        // Interpolates the period linearly. Halfway from 80 to 40 kHz this gives 53.3 kHz, against
        // 56.6 for the exponential sweep and 60 for the linear one.
        return 1.0 / (1.0 / f0 + (1.0 / f1 - 1.0 / f0) * x);
    case CallShape::ConstantWithTail: {
        const double tailStart = call.duration - call.tailDuration;
        return t <= tailStart ? f0 : f0 + (f1 - f0) * std::min(1.0, (t - tailStart) / call.tailDuration);
    }
    }
    return f0;
}

CallTruth truthOf(const SyntheticCall& call) {
    CallTruth truth;
    truth.start = call.start;
    truth.end = call.start + call.duration;
    truth.startFrequency = callFrequency(call, 0);
    truth.endFrequency = callFrequency(call, call.duration);
    // The two ends bound the band because each shape moves in one direction only.
    truth.lowFrequency = std::min(truth.startFrequency, truth.endFrequency);
    truth.highFrequency = std::max(truth.startFrequency, truth.endFrequency);

    // Energy per hertz: each instant's power goes to the frequency sounding then.
    constexpr double step = 1e-7;
    constexpr double binHz = 200;
    std::vector<double> energy(std::size_t(truth.highFrequency / binHz) + 2, 0.0);
    // Steps of 0.1 µs put many instants in each bin: a 4 ms linear sweep from 80 to 40 kHz moves 1
    // Hz per step, so about 200 land in each 200 Hz bin.
    for (double t = 0; t < call.duration; t += step) {
        const double e = envelope(t, call.duration, call.envelope);
        energy[std::size_t(callFrequency(call, t) / binHz)] += e * e;
    }
    const auto best = std::max_element(energy.begin(), energy.end()) - energy.begin();
    // Reports the middle of the winning bin, so bin 200 gives 40,100 Hz. On a tie max_element
    // keeps the lowest bin.
    truth.peakFrequency = (double(best) + 0.5) * binHz;

    // The slowest point of the sweep in the final 40 %: later instants win ties.
    constexpr double slopeStep = 1e-5;
    double flattest = HUGE_VAL;
    for (double t = 0.6 * call.duration; t <= call.duration - slopeStep; t += slopeStep) {
        const double slope = std::abs(callFrequency(call, t + slopeStep) - callFrequency(call, t));
        // The small tolerance lets slopes that differ only by rounding count as equal. In a 4 ms
        // ConstantWithTail call with a 1.5 ms tail, the search starts at 2.4 ms, still on the
        // plateau that lasts to 2.5 ms, so the start frequency wins.
        if (slope <= flattest * (1 + 1e-9)) {
            flattest = slope;
            truth.characteristicFrequency = callFrequency(call, t);
        }
    }
    return truth;
}

std::vector<float> synthesize(const SyntheticRecording& recording) {
    std::mt19937_64 random(recording.seed);
    const double rate = recording.realRate;
    const auto count = std::size_t(std::llround(recording.duration * rate));
    // Drawn before anything else; calls take no random numbers, so adding one leaves the noise and
    // distractors of a given seed unchanged.
    std::vector<double> mix = noise(recording, count, random);
    for (const SyntheticCall& call : recording.calls) {
        const std::vector<double> wave = waveform(call, rate);
        double power = 0;
        for (const double value : wave) {
            power += value * value;
        }
        // Mean power with envelope and harmonic included, measured before the echo is added. The
        // wave must not be empty.
        power /= double(wave.size());
        const CallTruth truth = truthOf(call);
        const double noisePower =
            recording.noiseLevel * recording.noiseLevel *
            noiseShare(recording, truth.lowFrequency - snrMarginHz, truth.highFrequency + snrMarginHz);
        // The ratio is one of powers, so its square root gives the amplitude: 20 dB means 100
        // times the band's noise power. With a noise level of 0 the gain is 0 and the call is
        // silent.
        const double gain = std::sqrt(std::pow(10.0, call.snrDb / 10) * noisePower / power);
        addAt(mix, rate, call.start, wave, gain);
        if (call.echoDelay > 0) {
            addAt(mix, rate, call.start + call.echoDelay, wave,
                  gain * std::pow(10.0, -call.echoAttenuationDb / 20));
        }
    }
    std::normal_distribution<double> gaussian(0.0, 1.0);
    for (const SyntheticDistractor& distractor : recording.distractors) {
        const double level = recording.noiseLevel * std::pow(10.0, distractor.levelDb / 20);
        std::vector<double> wave(std::size_t(std::ceil(distractor.duration * rate)));
        for (std::size_t i = 0; i < wave.size(); ++i) {
            const double t = double(i) / rate;
            // A click follows a half sine, since at 0.15 ms it has little room for a flat top; a
            // burst holds full level between short ramps.
            const double shape = distractor.kind == SyntheticDistractor::Kind::Click
                                     ? std::sin(pi * t / distractor.duration)
                                     : envelope(t, distractor.duration);
            wave[i] = shape * gaussian(random);
        }
        addAt(mix, rate, distractor.start, wave, level);
    }
    std::vector<float> samples(count);
    // Values are converted without clipping, so loud settings can exceed full scale.
    std::transform(mix.begin(), mix.end(), samples.begin(), [](double v) { return float(v); });
    return samples;
}

} // namespace kolibra::test
