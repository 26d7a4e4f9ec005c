#pragma once

#include "calls/Call.h"

namespace kolibra {

struct SpectralSettings;

/** The spectrogram's `threshold` (dB) and `spectrogramContrast` settings, as the auto level sets them. */
struct DisplayLevels {
    double threshold = -120;
    double spectrogramContrast = 0;

    bool operator==(const DisplayLevels&) const = default;
};

/**
 * The threshold and contrast that make a recording readable at first sight: its background noise in
 * the band shown [frequencyMin, frequencyMax] (file Hz) maps to the palette's first colour and louder
 * sounds spread over the palette from there. The noise is read in the display's own dB scale, which
 * depends on its FFT size and window (`display`). Whole numbers within the controls' ranges (threshold
 * -120 to -20 dB, contrast -50 to 0 here); an empty floor, or one with no bin in the band, gives the
 * defaults.
 */
DisplayLevels autoDisplayLevels(const NoiseFloor& floor, const SpectralSettings& display, double frequencyMin,
                                double frequencyMax);

} // namespace kolibra
