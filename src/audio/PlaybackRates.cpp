/*
 * Words a playback rate for display and steps through the table of rates.
 */
#include "audio/PlaybackRates.h"

#include <cmath>

namespace kolibra {

QString playbackRateLabel(double rate) {
    if (rate < 1.0 && rate > 0.0) {
        return QStringLiteral("1/") + QString::number(std::lround(1.0 / rate));
    }
    return QString::number(rate, 'g', 6);
}

// Equally near rates resolve to the earlier entry: 3.0 lies midway between 2.0 and 4.0, so
// direction 1 starts at 2.0 and gives index 5, which is 4.0.
std::size_t steppedRateIndex(double rate, int direction) {
    const auto nearest =
        std::min_element(playbackRates.begin(), playbackRates.end(),
                         [rate](double a, double b) { return std::abs(a - rate) < std::abs(b - rate); });
    const std::ptrdiff_t last = std::ptrdiff_t(playbackRates.size()) - 1;
    return std::size_t(std::clamp<std::ptrdiff_t>(nearest - playbackRates.begin() + direction, 0, last));
}

} // namespace kolibra
