#include "views/spectral/PowerSpectrum.h"

#include "views/spectral/SpectrumTransform.h"
#include "views/spectral/WindowFunction.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>

namespace kolibra {

namespace {
constexpr double powerEpsilon = 1e-12;
constexpr float powerFloorDb = -160.0f;

std::vector<PowerSpectrumPoint> labelBins(const std::vector<double>& decibels, double sampleRate, int size) {
    std::vector<PowerSpectrumPoint> points(decibels.size());
    for (std::size_t k = 0; k < points.size(); ++k)
        points[k] = {static_cast<double>(k) * sampleRate / size, decibels[k]};
    return points;
}
} // namespace

std::vector<PowerSpectrumPoint> computePowerSpectrum(const PowerSpectrumRequest& request) {
    const int size = request.fftSize;
    SpectrumTransform transform(size);
    const std::vector<float> window = windowCoefficients(windowKindFromName(request.windowKind), size);
    const auto bins = static_cast<std::size_t>(transform.binCount());
    const auto count = request.samples.size();
    std::vector<double> averaged(bins);

    if (count <= static_cast<std::size_t>(size)) {
        std::vector<float> padded(static_cast<std::size_t>(size), 0.0f);
        std::copy(request.samples.begin(), request.samples.end(), padded.begin());
        std::vector<float> levels(bins);
        transform.transform(padded.data(), window.data());
        transform.decibels(powerEpsilon, powerFloorDb, levels.data());
        std::copy(levels.begin(), levels.end(), averaged.begin());
        return labelBins(averaged, request.sampleRate, size);
    }

    const std::size_t hop = std::max(1, size / 4);
    const std::size_t frameCount = (count - static_cast<std::size_t>(size)) / hop + 1;
    // Bin-major, so that each bin's values lie together for its selection of the strongest.
    std::vector<float> frameLevels(bins);
    std::vector<float> byBin(bins * frameCount);
    for (std::size_t f = 0; f < frameCount; ++f) {
        transform.transform(request.samples.data() + f * hop, window.data());
        transform.decibels(powerEpsilon, powerFloorDb, frameLevels.data());
        for (std::size_t k = 0; k < bins; ++k)
            byBin[k * frameCount + f] = frameLevels[k];
    }

    const auto kept = static_cast<std::ptrdiff_t>(std::max<std::size_t>(1, (frameCount + 1) / 2));
    for (std::size_t k = 0; k < bins; ++k) {
        const auto begin = byBin.begin() + static_cast<std::ptrdiff_t>(k * frameCount);
        const auto end = begin + static_cast<std::ptrdiff_t>(frameCount);
        std::nth_element(begin, begin + (kept - 1), end, std::greater<>());
        averaged[k] = std::accumulate(begin, begin + kept, 0.0) / static_cast<double>(kept);
    }
    return labelBins(averaged, request.sampleRate, size);
}

} // namespace kolibra
