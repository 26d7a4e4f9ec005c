/*
 * Turns source samples into audible difference tones: each is multiplied by a rotating oscillator
 * and passed through chained low-pass stages. render() takes one of two paths, depending on
 * whether the constructor made a resampler. Up to one source sample per output sample, it
 * interpolates first and mixes at the output rate; above that, it mixes at the source rate and
 * decimates afterwards. Both paths call tune() once per block, before mixAndFilter() runs for each
 * sample. Oscillator phase, filter states and an unfinished glide carry over from block to block.
 */
#include "audio/HeterodyneSynthesizer.h"

#include <algorithm>
#include <cmath>

namespace kolibra {

namespace {

constexpr double twoPi = 2.0 * M_PI;

// The smoothing factor of a one-pole low-pass: a 6,000 Hz corner at 48,000 Hz gives about 0.54.
double alphaFor(double corner, double rate) {
    return 1.0 - std::exp(-twoPi * corner / rate);
}

} // namespace

HeterodyneSynthesizer::HeterodyneSynthesizer(double outputRate, double step)
    : m_outputRate(outputRate), m_step(step) {
    // A low output rate pulls the corner down: 8,000 Hz gives 3,600 Hz.
    const double corner = std::max(1.0, std::min(cornerHz, 0.45 * outputRate));
    // Above one source sample per output sample the chain runs at the source's own rate.
    const double mixRate = step > 1.0 ? outputRate * step : outputRate;
    m_alpha = alphaFor(corner, mixRate);
    if (step > 1.0) {
        m_resampler = std::make_unique<BandLimitedResampler>(step, 1);
    }
}

HeterodyneSynthesizer::~HeterodyneSynthesizer() = default;

void HeterodyneSynthesizer::tune(double frequency, double mixRate, qint64 samples) {
    m_mixRate = mixRate;
    // The first frequency applies at once, as there is nothing to glide from. Later calls with an
    // unchanged target leave a running glide alone.
    if (!m_tuned) {
        m_tuned = true;
        m_frequency = m_target = frequency;
        rotateBy(frequency);
    } else if (frequency != m_target) {
        // Set between two blocks, a new frequency glides there over this block: a drag is heard as a
        // sweep, not as steps one block long.
        m_target = frequency;
        m_glideLeft = std::max<qint64>(1, samples);
        // From 40,000 to 41,000 Hz over 2,048 samples, each sample adds about 0.49 Hz.
        m_glideStep = (m_target - m_frequency) / double(m_glideLeft);
    }
    // Rounding in the repeated rotation slowly changes the vector's length, and with it the
    // loudness; scaling it back to 1 keeps the phase.
    const double norm = std::hypot(m_cos, m_sin);
    m_cos /= norm;
    m_sin /= norm;
}

void HeterodyneSynthesizer::rotateBy(double frequency) {
    m_rotationCos = std::cos(twoPi * frequency / m_mixRate);
    m_rotationSin = std::sin(twoPi * frequency / m_mixRate);
}

float HeterodyneSynthesizer::mixAndFilter(float x) {
    double input = double(x) * m_cos;
    // Each stage filters the output of the one before it, which steepens the cut above the corner.
    for (double& state : m_state) {
        state += m_alpha * (input - state);
        input = state;
    }
    if (m_glideLeft > 0) {
        // The oscillator's step changes, never its phase: no click however far the frequency moves.
        m_frequency = --m_glideLeft == 0 ? m_target : m_frequency + m_glideStep;
        rotateBy(m_frequency);
    }
    // Kept aside because the new sine still needs the old cosine.
    const double nextCos = m_cos * m_rotationCos - m_sin * m_rotationSin;
    m_sin = m_sin * m_rotationCos + m_cos * m_rotationSin;
    m_cos = nextCos;
    return float(outputGain * m_state[stages - 1]);
}

void HeterodyneSynthesizer::dropPending() {
    m_mixed.clear();
    m_mixedRead = 0;
}

int HeterodyneSynthesizer::render(float* out, int frames, double& position, LoopRange loop, double frequency,
                                  const SourceRunLookup& lookup) {
    if (!(loop.end > loop.start)) {
        return 0;
    }
    return m_resampler ? renderDecimated(out, frames, position, loop, frequency, lookup)
                       : renderInterpolated(out, frames, position, loop, frequency, lookup);
}

int HeterodyneSynthesizer::renderInterpolated(float* out, int frames, double& position, LoopRange loop,
                                              double frequency, const SourceRunLookup& lookup) {
    SourceRun run;
    qint64 runStart = 0;
    // The sample at `index`: 1 found, 0 past the end, -1 missing.
    const auto sampleAt = [&](qint64 index, float& value) {
        // The last run is reused while it covers the index, which saves a lookup per sample.
        if (!run.data || index < runStart || index >= runStart + run.count) {
            run = lookup(index);
            runStart = index;
            if (run.missing) {
                run = {};
                return -1;
            }
            if (run.count <= 0) {
                run = {};
                return 0;
            }
        }
        value = run.data[index - runStart];
        return 1;
    };
    tune(frequency, m_outputRate, frames);
    for (int frame = 0; frame < frames; ++frame) {
        if (position >= loop.end) {
            position = loop.start;
        }
        const auto i = qint64(std::floor(position));
        const double f = position - double(i);
        float x0 = 0.0F;
        const int first = sampleAt(i, x0);
        // Nothing has been mixed or advanced for this frame yet, so the next call resumes at the
        // same position.
        if (first < 0) {
            return frame;
        }
        // Stays equal to x0 when the source ends here, so the last sample is held.
        float x1 = x0;
        if (first > 0 && sampleAt(i + 1, x1) < 0) {
            return frame;
        }
        // Position 10.25 between samples 0.2 and 0.6 gives 0.3. Past the end, zeros still pass
        // through the filter, so it decays smoothly.
        const float x = first > 0 ? float(x0 + (x1 - x0) * f) : 0.0F;
        out[frame] = std::clamp(mixAndFilter(x), -1.0F, 1.0F);
        position += m_step;
    }
    return frames;
}

int HeterodyneSynthesizer::renderDecimated(float* out, int frames, double& position, LoopRange loop,
                                           double frequency, const SourceRunLookup& lookup) {
    tune(frequency, m_outputRate * m_step, qint64(std::ceil(double(frames) * m_step)));
    const auto loopStart = qint64(std::ceil(loop.start));
    // At least one sample long, so that a refill always has something to read: a loop from 10.2 to
    // 10.9 becomes 11 to 12.
    const auto loopEnd = std::max(loopStart + 1, qint64(std::ceil(loop.end)));
    auto index = qint64(std::floor(position));
    int produced = 0;
    while (produced < frames) {
        if (m_mixedRead == qsizetype(m_mixed.size())) {
            if (index >= loopEnd) {
                index = loopStart;
            }
            const SourceRun run = lookup(index);
            if (run.missing) {
                break;
            }
            // For 2,048 frames at step 8 this is 16,448 source samples, 64 more than the step
            // alone asks for.
            const auto wanted = qint64(std::ceil(double(frames - produced) * m_step)) + 64;
            // Past the end of the source the detector hears silence until the loop comes round.
            const qint64 count = std::min({run.count > 0 ? run.count : wanted, loopEnd - index, wanted});
            m_mixed.resize(std::size_t(count));
            for (qint64 k = 0; k < count; ++k) {
                m_mixed[std::size_t(k)] = mixAndFilter(run.count > 0 ? run.data[k] : 0.0F);
            }
            m_mixedRead = 0;
            index += count;
        }
        const float* in = m_mixed.data() + m_mixedRead;
        float* target = out + produced;
        qsizetype consumed = 0;
        const qsizetype written = m_resampler->process(&in, qsizetype(m_mixed.size()) - m_mixedRead, &target,
                                                       frames - produced, consumed);
        m_mixedRead += consumed;
        produced += int(written);
        // No progress in either direction would repeat forever.
        if (written == 0 && consumed == 0) {
            break;
        }
    }
    for (int k = 0; k < produced; ++k) {
        out[k] = std::clamp(out[k], -1.0F, 1.0F);
    }
    // This is the next sample to read; samples left in m_mixed lie before it and are still to be
    // heard.
    position = double(index);
    return produced;
}

} // namespace kolibra
