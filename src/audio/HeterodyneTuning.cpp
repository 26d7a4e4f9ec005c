/*
 * Converts between file frequencies and the real beat frequency, for tuning by pointer or wheel
 * and for placing the marker.
 */
#include "audio/HeterodyneTuning.h"

#include <algorithm>

namespace kolibra {

double heterodyneFrequencyAt(double fileFrequency, double interpretationFactor) {
    return std::max(0.0, fileFrequency * interpretationFactor);
}

double tuneHeterodyneWithWheel(double frequency, bool wheelUp, bool shift, double viewFrequencyMax,
                               double interpretationFactor) {
    const double step = shift ? heterodyneFineWheelStep : heterodyneWheelStep;
    const double upper = std::max(1.0, viewFrequencyMax * interpretationFactor);
    // A notch down from 300 Hz without Shift stops at 0.
    return std::clamp(frequency + (wheelUp ? step : -step), 0.0, upper);
}

double heterodyneMarkerTopPercent(double frequency, double interpretationFactor, double viewFrequencyMin,
                                  double viewFrequencyMax) {
    // The view is in file hertz: 40,000 Hz at factor 2 is 20,000, which in a view of 0 to 80,000
    // sits at 75 percent.
    const double fileFrequency = frequency / interpretationFactor;
    return (1.0 - (fileFrequency - viewFrequencyMin) / std::max(1.0, viewFrequencyMax - viewFrequencyMin)) *
           100.0;
}

} // namespace kolibra
