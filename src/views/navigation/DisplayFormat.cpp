/*
 * Turns file times and frequencies into display text, applying the interpretation factor here so
 * that callers pass unscaled file values. Times are divided by the factor and frequencies
 * multiplied by it: with a factor of 10, 5 s reads "00:00.500" and 4,400 Hz reads "44.00 kHz".
 */
#include "views/navigation/DisplayFormat.h"

#include <cmath>

namespace kolibra {

QString displayTime(double fileTime, double factor, bool precise) {
    const double t = fileTime / factor;
    if (!std::isfinite(t)) {
        return QStringLiteral("00:00.000");
    }
    // Minutes are split off before formatting and are not wrapped into hours: 75.5 s gives 1 and
    // "15.500", hence "01:15.500".
    const double minutes = std::floor(t / 60);
    const QString seconds = QString::number(t - 60 * minutes, 'f', precise ? 5 : 3);
    // The padding counts the point and decimals: 6 is "05.250", 8 is "05.25000".
    return QString::number(qint64(minutes)).rightJustified(2, u'0') + u':' +
           seconds.rightJustified(precise ? 8 : 6, u'0');
}

QString displayFrequency(std::optional<double> fileFrequency, double factor) {
    if (!fileFrequency) {
        return QStringLiteral("—");
    }
    const double f = *fileFrequency * factor;
    if (std::isnan(f)) {
        return QStringLiteral("—");
    }
    if (f >= 1000) {
        return QString::number(f / 1000, 'f', 2) + QStringLiteral(" kHz");
    }
    // Halves round up, and a negative zero reads "0".
    return QString::number(std::floor(f + 0.5) + 0.0, 'f', 0) + QStringLiteral(" Hz");
}

QString displayDurationMs(double fileDuration, double factor) {
    return QString::number(fileDuration / factor * 1000, 'f', 2) + QStringLiteral(" ms");
}

} // namespace kolibra
