#include "calls/DisplayLevels.h"

#include "shell/Settings.h"
#include "views/spectral/WindowFunction.h"

#include <algorithm>
#include <cmath>

namespace kolibra {

namespace {
// The level that maps to the palette's first colour sits this far above the mean noise power of a
// bin, where a bin of noise stays about nine times in ten.
constexpr double noiseMarginDb = 4;
// Over the band shown, the noise of this share of the bins goes to the background.
constexpr double coveredShare = 0.75;
} // namespace

DisplayLevels autoDisplayLevels(const NoiseFloor& floor, const SpectralSettings& display, double frequencyMin,
                                double frequencyMax) {
    if (floor.isEmpty() || !(floor.binSpacing > 0) || display.fftSize < 2) {
        return {};
    }
    // A bin's mean power in the display's own scale (|X|² / N², the square of what it draws in dB):
    // the density times half the rate times the window's noise gain Σw² / N².
    double squares = 0;
    for (const float w : windowCoefficients(windowKindFromName(display.windowKind), display.fftSize)) {
        squares += double(w) * w;
    }
    const double n = display.fftSize;
    const double toDisplay = 10 * std::log10(floor.sampleRate / 2 * squares / (n * n));

    std::vector<double> levels;
    for (std::size_t k = 0; k < floor.density.size(); ++k) {
        const double frequency = double(k) * floor.binSpacing;
        if (frequency >= frequencyMin && frequency <= frequencyMax) {
            levels.push_back(floor.density[k] + toDisplay);
        }
    }
    if (levels.empty()) {
        return {};
    }
    std::sort(levels.begin(), levels.end());
    const double noise = levels[std::size_t(coveredShare * double(levels.size() - 1))] + noiseMarginDb;

    // The renderer draws level clamp(clamp((dB - T) / -T, 0, 1) + contrast / 100, 0, 1): the threshold T
    // goes to the first colour and 0 dB to the last, and a positive contrast would lift the background
    // off the first colour. So the threshold moves to the noise, and only where its control stops at
    // -20 dB does a negative contrast take the rest of the noise down to the first colour.
    const double threshold = std::clamp(std::round(noise), -120.0, -20.0);
    const double above = std::max(0.0, (noise - threshold) / -threshold);
    return {threshold, std::clamp(std::round(-100 * above), -50.0, 0.0)};
}

} // namespace kolibra
