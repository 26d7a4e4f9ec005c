#include "audio/PlaybackRates.h"

#include <cmath>

namespace kolibra {

QString playbackRateLabel(double rate) {
    if (rate < 1.0 && rate > 0.0) {
        return QStringLiteral("1/") + QString::number(std::lround(1.0 / rate));
    }
    return QString::number(rate, 'g', 6);
}

} // namespace kolibra
