#include "calls/CallDetector.h"

#include <algorithm>
#include <cmath>

namespace kolibra {

namespace {
// An echo: a copy of the call before it, arriving within this time after it ends (real s), weaker by
// this much at least (dB), at the same peak frequency within this share or 2 kHz.
constexpr double echoWindowSeconds = 0.02;
constexpr double echoAttenuationDb = 10;
constexpr double echoFrequencyShare = 0.05;
constexpr double echoFrequencyHz = 2000;
} // namespace

CallDetector::CallDetector(const CallDetectionInput& input, const CallDetectionParameters& parameters)
    : m_analysis(callAnalysis(input, parameters)), m_channel(parameters.channel),
      m_firstSample(input.firstSample), m_powers(m_analysis.detection.fftSize),
      m_measurePowers(m_analysis.measurement.fftSize),
      m_floor(m_analysis.detection.binCount(), m_analysis.blockFrames), m_historyStart(input.firstSample) {
    const auto bins = std::size_t(m_analysis.detection.binCount());
    m_power.resize(bins);
    m_smoothed.resize(bins);
    m_previous.resize(bins);
    m_stat.resize(bins);
}

bool CallDetector::push(std::span<const float> samples, const CancelFlag* cancel) {
    m_history.insert(m_history.end(), samples.begin(), samples.end());
    const qint64 historyEnd = m_historyStart + qint64(m_history.size());
    for (; frameStart(m_nextFrame) + m_analysis.detection.fftSize <= historyEnd; ++m_nextFrame) {
        if (cancel && cancel->isCancelled()) {
            return false;
        }
        analyseFrame(m_history.data() + (frameStart(m_nextFrame) - m_historyStart));
    }
    FloorBlock block;
    std::vector<float> floor;
    while (m_floor.takeReady(block, floor, false)) {
        evaluate(block, floor);
    }
    trimHistory();
    return true;
}

// The frame's statistic: bin powers averaged with their neighbours ([1 2 1]) and with the previous
// frame, so that noise seldom reaches the threshold by chance while a call loses little.
void CallDetector::analyseFrame(const float* samples) {
    const int bins = m_analysis.detection.binCount();
    m_powers.compute(samples, 0, bins, m_power.data());
    for (int k = 1; k + 1 < bins; ++k) {
        m_smoothed[std::size_t(k)] =
            0.25f * (m_power[std::size_t(k - 1)] + 2 * m_power[std::size_t(k)] + m_power[std::size_t(k + 1)]);
    }
    m_smoothed.front() = m_smoothed[1];
    m_smoothed.back() = m_smoothed[std::size_t(bins - 2)];
    if (m_nextFrame == 0) {
        m_previous = m_smoothed;
    }
    for (std::size_t k = 0; k < m_stat.size(); ++k) {
        m_stat[k] = 0.5f * (m_smoothed[k] + m_previous[k]);
    }
    std::swap(m_previous, m_smoothed);
    m_floor.add(m_stat.data());
}

void CallDetector::evaluate(const FloorBlock& block, const std::vector<float>& floor) {
    const FrameGrid& grid = m_analysis.detection;
    const int bins = grid.binCount();
    std::vector<float> limit(floor.size());
    for (std::size_t k = 0; k < floor.size(); ++k) {
        limit[k] = float(floor[k] * m_analysis.thresholdRatio);
    }
    const int n = grid.fftSize;
    for (int i = 0; i < block.frames; ++i) {
        const qint64 frame = block.firstFrame + i;
        const float* stat = block.stats.data() + std::size_t(i) * std::size_t(bins);
        int firstAbove = -1;
        int lastAbove = -1;
        for (int k = grid.firstBin; k < grid.endBin; ++k) {
            if (stat[k] >= limit[std::size_t(k)]) {
                lastAbove = k;
                firstAbove = firstAbove < 0 ? k : firstAbove;
            }
        }
        // Stretches are joined generously here, up to a frame beyond the merge gap: the measurement
        // sees the exact gaps and parts them again.
        if (m_open && double(frame - m_open->lastFrame) * grid.hop > m_analysis.mergeGapSamples + n) {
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
    // A bin of the detection grid covers two of the measurement grid and their neighbours.
    const CallCandidate candidate{frameStart(open.firstFrame),
                                  frameStart(open.lastFrame) + m_analysis.detection.fftSize,
                                  2 * open.firstBin - 1, 2 * open.endBin, measurementFloor(open.floor)};
    for (Call& call : measureCandidate(m_history, m_historyStart, candidate, m_analysis, m_measurePowers)) {
        keep(call);
    }
}

std::vector<float> CallDetector::measurementFloor(const std::vector<float>& floor) const {
    // Bin k of the measurement grid lies at k/2 on the detection grid; a longer frame gathers less noise
    // per bin, in the ratio of the windows' noise gains.
    const double gain = m_measurePowers.noiseGain() / m_powers.noiseGain();
    const int last = int(floor.size()) - 1;
    std::vector<float> out(std::size_t(m_analysis.measurement.binCount()));
    for (std::size_t k = 0; k < out.size(); ++k) {
        const int below = std::min(int(k / 2), last);
        const int above = std::min(below + 1, last);
        const float share = (k % 2 == 0) ? 0.0f : 0.5f;
        out[k] = float(gain * ((1 - share) * floor[std::size_t(below)] + share * floor[std::size_t(above)]));
    }
    return out;
}

void CallDetector::keep(Call call) {
    call.channel = m_channel;
    if (!m_calls.empty()) {
        const Call& previous = m_calls.back();
        const bool echo = call.start - previous.end < echoWindowSeconds &&
                          call.peakLevelDb <= previous.peakLevelDb - echoAttenuationDb &&
                          std::abs(call.peakFrequency - previous.peakFrequency) <=
                              std::max(echoFrequencyHz, echoFrequencyShare * previous.peakFrequency);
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
    const qint64 drop = needed - m_analysis.measurement.fftSize - m_historyStart;
    if (drop > 0 && drop * 2 >= qint64(m_history.size())) {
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
    result.noiseFloor.binSpacing = m_analysis.sampleRate / m_analysis.detection.fftSize;
    // Mean bin power per unit of white-noise variance is noiseGain; the one-sided density of that
    // variance is 2 / rate per hertz.
    const float toDensity = float(10.0 * std::log10(2.0 / (m_powers.noiseGain() * m_analysis.sampleRate)));
    for (const float db : m_floor.typicalFloorDb()) {
        result.noiseFloor.density.push_back(db + toDensity);
    }
    return result;
}

} // namespace kolibra
