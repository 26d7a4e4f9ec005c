#pragma once

#include "views/navigation/SelectionState.h"

#include <QtGlobal>
#include <optional>

namespace kolibra {

/** The samples a power spectrum analyses, and their times as the payload shows them. */
struct PowerInterval {
    double start = 0.0; // file seconds
    double end = 0.0;
    qint64 firstSample = 0;
    qint64 sampleCount = 0;

    bool operator==(const PowerInterval&) const = default;
};

/**
 * The selection's interval, or without one the whole decoded audio window [a₀, a₀ + L) ending no later
 * than the sequence. None when the window is empty or the rate is not positive. At least one sample.
 */
std::optional<PowerInterval> analysedInterval(qint64 windowStartSample, qint64 windowLength, double duration,
                                              double sampleRate,
                                              const std::optional<TemporalSelection>& selection);

/**
 * The selection made for the power spectrum at time `t`: one FFT length from t, moved back so that it
 * ends at the end of the sequence when it would run past it.
 */
TemporalSelection automaticSelection(double t, std::optional<int> channel, int fftSize, double sampleRate,
                                     double duration);

} // namespace kolibra
