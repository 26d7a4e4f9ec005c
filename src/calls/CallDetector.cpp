#include "calls/CallDetector.h"

#include <algorithm>
#include <cmath>

namespace kolibra {

namespace {
// An echo: a copy of the call before it, arriving within this time after it ends (real s; a faint echo
// may show only from its middle, up to the call's own length later), weaker by this much at least (dB),
// its frequencies within the call's, give or take this (Hz). Only the loudest part of a faint copy of a
// sweep stands out of the noise, so its range is compared, not its peak, which a broad sweep does not fix.
constexpr double echoWindowSeconds = 0.02;
constexpr double echoAttenuationDb = 6;
constexpr double echoFrequencyHz = 3000;
} // namespace

CallDetector::CallDetector(const CallDetectionInput& input, const CallDetectionParameters& parameters)
    : m_analysis(callAnalysis(input, parameters)), m_channel(parameters.channel),
      m_firstSample(input.firstSample), m_powers(m_analysis.fftSize),
      m_floor(m_analysis.binCount(), m_analysis.blockFrames), m_historyStart(input.firstSample),
      m_power(std::size_t(m_analysis.binCount())) {}

bool CallDetector::push(std::span<const float> samples, const CancelFlag* cancel) {
    m_history.insert(m_history.end(), samples.begin(), samples.end());
    const qint64 historyEnd = m_historyStart + qint64(m_history.size());
    for (; frameStart(m_nextFrame) + m_analysis.fftSize <= historyEnd; ++m_nextFrame) {
        if (cancel && cancel->isCancelled()) {
            return false;
        }
        // Every bin's power feeds the floor, which the auto level reads over the whole band shown.
        m_powers.compute(m_history.data() + (frameStart(m_nextFrame) - m_historyStart), 0,
                         m_analysis.binCount(), m_power.data());
        m_floor.add(m_power.data());
    }
    FloorBlock block;
    std::vector<float> floor;
    while (m_floor.takeReady(block, floor, false)) {
        evaluate(block, floor);
    }
    trimHistory();
    return true;
}

void CallDetector::evaluate(const FloorBlock& block, const std::vector<float>& floor) {
    const int bins = m_analysis.binCount();
    std::vector<float> limit(floor.size());
    for (std::size_t k = 0; k < floor.size(); ++k) {
        limit[k] = float(floor[k] * m_analysis.thresholdRatio);
    }
    const int n = m_analysis.fftSize;
    for (int i = 0; i < block.frames; ++i) {
        const qint64 frame = block.firstFrame + i;
        const float* power = block.powers.data() + std::size_t(i) * std::size_t(bins);
        int firstAbove = -1;
        int lastAbove = -1;
        for (int k = m_analysis.firstBin; k < m_analysis.endBin; ++k) {
            if (power[k] >= limit[std::size_t(k)]) {
                lastAbove = k;
                firstAbove = firstAbove < 0 ? k : firstAbove;
            }
        }
        // Stretches are joined generously here, up to a frame beyond the merge gap: the measurement
        // sees the exact gaps and parts them again.
        if (m_open && double(frame - m_open->lastFrame) * m_analysis.hop > m_analysis.mergeGapSamples + n) {
            close();
        }
        if (firstAbove < 0) {
            continue;
        }
        if (!m_open) {
            m_open = Segment{frame, frame, firstAbove, lastAbove + 1, false, floor};
        }
        Segment& open = *m_open;
        open.lastFrame = frame;
        open.firstBin = std::min(open.firstBin, firstAbove);
        open.endBin = std::max(open.endBin, lastAbove + 1);
        open.tooLong = open.tooLong || double(frameStart(frame) - frameStart(open.firstFrame)) >
                                           m_analysis.maxDurationSamples + 2.0 * n;
    }
}

void CallDetector::close() {
    const Segment open = std::move(*m_open);
    m_open.reset();
    // Sound that lasts longer than any call is dropped unmeasured: its samples were not kept.
    if (open.tooLong) {
        return;
    }
    const CallCandidate candidate{frameStart(open.firstFrame),
                                  frameStart(open.lastFrame) + m_analysis.fftSize, open.firstBin, open.endBin,
                                  open.floor};
    for (Call& call : measureCandidate(m_history, m_historyStart, candidate, m_analysis, m_powers)) {
        keep(call);
    }
}

void CallDetector::keep(Call call) {
    call.channel = m_channel;
    if (!m_calls.empty()) {
        const Call& previous = m_calls.back();
        const bool echo = call.start - previous.end < echoWindowSeconds + previous.duration() &&
                          call.peakLevelDb <= previous.peakLevelDb - echoAttenuationDb &&
                          call.lowFrequency >= previous.lowFrequency - echoFrequencyHz &&
                          call.highFrequency <= previous.highFrequency + echoFrequencyHz;
        if (echo) {
            return;
        }
        call.interval = call.start - previous.start;
    }
    m_calls.push_back(call);
}

// Keeps the samples that a stretch still to be measured may need: from one frame length before the
// open stretch, or before the first frame still waiting for its floor.
void CallDetector::trimHistory() {
    qint64 needed = frameStart(m_floor.pendingFrom());
    if (m_open && !m_open->tooLong) {
        needed = std::min(needed, frameStart(m_open->firstFrame));
    }
    // Dropped in large steps: each drop moves what is kept to the front.
    const qint64 drop = needed - m_analysis.fftSize - m_historyStart;
    if (drop > 0 && drop >= std::max<qint64>(qint64(m_history.size()) / 2, qint64(1) << 20)) {
        m_history.erase(m_history.begin(), m_history.begin() + drop);
        m_historyStart += drop;
    }
}

CallDetectionResult CallDetector::finish() {
    FloorBlock block;
    std::vector<float> floor;
    while (m_floor.takeReady(block, floor, true)) {
        evaluate(block, floor);
    }
    if (m_open) {
        close();
    }
    CallDetectionResult result;
    result.calls = std::move(m_calls);
    result.interpretationFactor = m_analysis.factor;
    result.noiseFloor.sampleRate = m_analysis.sampleRate;
    result.noiseFloor.binSpacing = m_analysis.sampleRate / m_analysis.fftSize;
    // A bin's mean power per unit of white-noise variance is the window's noise gain; the one-sided
    // density of that variance is 2 / rate per hertz.
    const float toDensity = float(10.0 * std::log10(2.0 / (m_powers.noiseGain() * m_analysis.sampleRate)));
    for (const float db : m_floor.typicalFloorDb()) {
        result.noiseFloor.density.push_back(db + toDensity);
    }
    return result;
}

} // namespace kolibra
