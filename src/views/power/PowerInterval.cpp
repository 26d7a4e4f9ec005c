/*
 * Converts between times and samples for the power spectrum: analysedInterval() turns a selection
 * or the decoded window into whole samples, and automaticSelection() makes a selection one FFT
 * length long, which can then be passed to the former.
 */
#include "views/power/PowerInterval.h"

#include <algorithm>
#include <cmath>

namespace kolibra {

std::optional<PowerInterval> analysedInterval(qint64 windowStartSample, qint64 windowLength, double duration,
                                              double sampleRate,
                                              const std::optional<TemporalSelection>& selection) {
    if (windowLength <= 0 || !(sampleRate > 0)) {
        return std::nullopt;
    }
    PowerInterval interval;
    interval.start = selection ? selection->start : double(windowStartSample) / sampleRate;
    interval.end = selection ? selection->end
                             : std::min(duration, double(windowStartSample + windowLength) / sampleRate);
    // Rounds outwards so that partly covered samples count. At 1,000 Hz, 0.0104 to 0.0126 s
    // becomes samples 10 to 13, the end excluded: three samples. An empty selection still gets
    // one.
    const double first = std::max(0.0, std::floor(interval.start * sampleRate));
    const double end = std::max(first + 1, std::ceil(interval.end * sampleRate));
    interval.firstSample = qint64(first);
    interval.sampleCount = qint64(end - first);
    return interval;
}

TemporalSelection automaticSelection(double t, std::optional<int> channel, int fftSize, double sampleRate,
                                     double duration) {
    const double length = sampleRate > 0 ? fftSize / sampleRate : 0.0;
    TemporalSelection selection;
    // With a duration of 10 s and a length of 0.5 s, t = 9.8 starts at 9.5. A sequence shorter
    // than the length is selected whole, from 0.
    selection.start = std::max(0.0, std::min(t, duration - length));
    selection.end = std::min(duration, selection.start + length);
    selection.channel = channel;
    return selection;
}

} // namespace kolibra
