/*
 * Runs a whole block through the accumulator as a single piece, giving its length up front so that
 * the accumulator can choose its storage.
 */
#include "views/spectral/PowerSpectrum.h"

#include "views/spectral/PowerSpectrumAccumulator.h"

namespace kolibra {

std::vector<PowerSpectrumPoint> computePowerSpectrum(const PowerSpectrumRequest& request) {
    const auto count = static_cast<std::int64_t>(request.samples.size());
    PowerSpectrumAccumulator accumulator(request.fftSize, request.windowKind, count);
    accumulator.add(request.samples);
    return accumulator.result(request.sampleRate);
}

} // namespace kolibra
