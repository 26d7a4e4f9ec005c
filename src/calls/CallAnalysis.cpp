#include "calls/CallAnalysis.h"

#include <algorithm>
#include <cmath>

namespace kolibra {

namespace {
// About 0.3 ms: short enough for the steepest sweeps to stay within a few bins, and frames of the
// detection pass cost little. Measurement frames are twice as long, for bins about 1.5 kHz apart.
constexpr double frameSeconds = 0.0003;
constexpr double blockSeconds = 0.25;

FrameGrid grid(int fftSize, int hop, const SearchBand& band, double realRate) {
    FrameGrid g{fftSize, hop, 1, 1};
    const double binHz = realRate / fftSize;
    // The outermost bins stay out of the band: the frequency smoothing and the interpolation of peaks
    // read one neighbour on each side.
    g.firstBin = std::clamp(int(std::ceil(band.minHz / binHz)), 1, g.binCount() - 2);
    g.endBin = band.isEmpty()
                   ? g.firstBin
                   : std::clamp(int(std::floor(band.maxHz / binHz)) + 1, g.firstBin, g.binCount() - 1);
    return g;
}

} // namespace

CallAnalysis callAnalysis(const CallDetectionInput& input, const CallDetectionParameters& parameters) {
    CallAnalysis a;
    a.sampleRate = input.sampleRate;
    a.factor = input.interpretationFactor > 0 ? input.interpretationFactor : 1.0;
    const double realRate = a.sampleRate * a.factor;
    const double wanted = std::max(1.0, frameSeconds * realRate);
    const int size = 1 << std::clamp(int(std::lround(std::log2(wanted))), 5, 11);
    const SearchBand band = searchBand(parameters, realRate);
    a.detection = grid(size, size, band, realRate);
    a.measurement = grid(2 * size, size / 4, band, realRate);
    a.blockFrames = std::max(16, int(std::lround(blockSeconds * realRate / size)));

    const double samplesPerMs = realRate / 1000.0;
    a.minDurationSamples = parameters.minDurationMs * samplesPerMs;
    a.maxDurationSamples = parameters.maxDurationMs * samplesPerMs;
    a.mergeGapSamples = parameters.mergeGapMs * samplesPerMs;
    a.thresholdRatio = std::pow(10.0, parameters.thresholdDb / 10.0);
    return a;
}

} // namespace kolibra
