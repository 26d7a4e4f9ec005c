/*
 * Checks detection parameters, answering with the first problem found or nothing, and limits the
 * searched band to what the sample rate can carry.
 */
#include "calls/CallParameters.h"

#include <algorithm>
#include <cmath>

namespace kolibra {

// Nyquist caps only the high edge: 15000 to 120000 Hz at a rate of 192000 gives 15000 to 96000.
SearchBand searchBand(const CallDetectionParameters& parameters, double interpretedSampleRate) {
    const double nyquist = std::max(0.0, interpretedSampleRate / 2);
    return {std::max(0.0, parameters.bandMinHz), std::min(parameters.bandMaxHz, nyquist)};
}

std::optional<QString> parameterProblem(const CallDetectionParameters& p) {
    // Must come first: a NaN or infinite merge gap would pass the plain `< 0` test below.
    for (const double value :
         {p.bandMinHz, p.bandMaxHz, p.thresholdDb, p.minDurationMs, p.mergeGapMs, p.maxDurationMs}) {
        if (!std::isfinite(value)) {
            return QStringLiteral("every parameter must be a finite number");
        }
    }
    if (p.bandMinHz < 0 || !(p.bandMinHz < p.bandMaxHz)) {
        return QStringLiteral("the band's low edge must be at least 0 and below its high edge");
    }
    if (!(p.thresholdDb > 0)) {
        return QStringLiteral("the threshold must be above 0 dB");
    }
    // Equal durations pass, unlike equal band edges above.
    if (!(p.minDurationMs > 0) || p.minDurationMs > p.maxDurationMs) {
        return QStringLiteral("the minimum duration must be above 0 and at most the maximum duration");
    }
    if (p.mergeGapMs < 0) {
        return QStringLiteral("the merge gap must be at least 0");
    }
    if (p.channel < 0) {
        return QStringLiteral("channels count from 0");
    }
    return std::nullopt;
}

} // namespace kolibra
