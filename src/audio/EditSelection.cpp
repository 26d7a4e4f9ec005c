/*
 * Turns a selection in seconds into a half-open range of whole samples, clamped to the sequence.
 */
#include "audio/EditSelection.h"

#include <algorithm>
#include <cmath>

namespace kolibra {

std::optional<SampleRange> selectionSampleRange(const std::optional<EditSelection>& selection, qint64 length,
                                                double sampleRate) {
    if (!selection || length <= 0 || !(sampleRate > 0) || !std::isfinite(sampleRate)) {
        return std::nullopt;
    }
    // At 10 Hz, 0.25 s to 0.5 s gives samples 2 up to, not including, 5.
    const double first = std::floor(selection->start * sampleRate);
    const double last = std::ceil(selection->end * sampleRate);
    if (std::isnan(first) || std::isnan(last)) {
        return std::nullopt;
    }
    // Clamping comes before the cast, as converting a double outside the range of qint64 is
    // undefined.
    const auto start = qint64(std::clamp(first, 0.0, double(length)));
    const auto end = qint64(std::clamp(last, 0.0, double(length)));
    if (end <= start) {
        return std::nullopt;
    }
    return SampleRange{start, end};
}

} // namespace kolibra
