#include "calls/CallAnalysis.h"

#include <algorithm>
#include <cmath>

namespace kolibra {

namespace {
// Long enough for bins about 1.5 kHz apart, in which a constant-frequency call stands well out of the
// noise; short enough for a steep sweep to cross only a few bins per frame.
constexpr double frameSeconds = 0.0006;
constexpr double blockSeconds = 0.25;
} // namespace

CallAnalysis callAnalysis(const CallDetectionInput& input, const CallDetectionParameters& parameters) {
    CallAnalysis a;
    a.sampleRate = input.sampleRate;
    a.factor = input.interpretationFactor > 0 ? input.interpretationFactor : 1.0;
    const double realRate = a.sampleRate * a.factor;
    const double wanted = std::max(1.0, frameSeconds * realRate);
    a.fftSize = 1 << std::clamp(int(std::lround(std::log2(wanted))), 6, 12);
    a.hop = a.fftSize;
    a.fineHop = a.fftSize / 8;

    const SearchBand band = searchBand(parameters, realRate);
    const double binHz = a.binHz();
    // The outermost bins stay out of the band: peaks are placed between bins from their neighbours.
    a.firstBin = std::clamp(int(std::ceil(band.minHz / binHz)), 1, a.binCount() - 2);
    a.endBin = band.isEmpty()
                   ? a.firstBin
                   : std::clamp(int(std::floor(band.maxHz / binHz)) + 1, a.firstBin, a.binCount() - 1);
    a.blockFrames = std::max(16, int(std::lround(blockSeconds * realRate / a.hop)));

    const double samplesPerMs = realRate / 1000.0;
    a.minDurationSamples = parameters.minDurationMs * samplesPerMs;
    a.maxDurationSamples = parameters.maxDurationMs * samplesPerMs;
    a.mergeGapSamples = parameters.mergeGapMs * samplesPerMs;
    a.thresholdRatio = std::pow(10.0, parameters.thresholdDb / 10.0);
    return a;
}

} // namespace kolibra
