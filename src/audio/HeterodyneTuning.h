#pragma once

#include <optional>

namespace kolibra {

/** The beat frequency a heterodyne starts with (real Hz); kept across files, never stored. */
constexpr double initialHeterodyneFrequency = 40000.0;
constexpr double heterodyneWheelStep = 1000.0;
constexpr double heterodyneFineWheelStep = 100.0;

/** The beat frequency for the file frequency under the pointer: real hertz, never below 0. */
double heterodyneFrequencyAt(double fileFrequency, double interpretationFactor);

/**
 * One wheel notch: up raises by the step (100 Hz with Shift, else 1,000 Hz), down lowers; the result
 * stays within 0 … max(1, the view's top file frequency × the factor).
 */
double tuneHeterodyneWithWheel(double frequency, bool wheelUp, bool shift, double viewFrequencyMax,
                               double interpretationFactor);

/**
 * Where the heterodyne marker's top edge sits, in percent of the spectrogram's height from the top;
 * it may lie outside 0 … 100 when the beat frequency is outside the view.
 */
double heterodyneMarkerTopPercent(double frequency, double interpretationFactor, double viewFrequencyMin,
                                  double viewFrequencyMax);

} // namespace kolibra
