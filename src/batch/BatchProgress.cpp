/*
 * Turns batch counters into one line of text and seconds into a short duration; the line grows
 * part by part, and its time left is an estimate passed through the duration text.
 */
#include "batch/BatchProgress.h"

#include <algorithm>
#include <cmath>

namespace kolibra {

QString durationText(double seconds) {
    // Rounded before the unit is chosen: 59.6 gives 60 and so reads "1 min 00 s". Negative input
    // counts as 0.
    const auto whole = static_cast<long long>(std::llround(std::max(0.0, seconds)));
    if (whole < 60) {
        return QStringLiteral("%1 s").arg(whole);
    }
    if (whole < 3600) {
        return QStringLiteral("%1 min %2 s").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
    }
    return QStringLiteral("%1 h %2 min").arg(whole / 3600).arg(whole / 60 % 60, 2, 10, QLatin1Char('0'));
}

QString progressText(const BatchProgress& progress) {
    QString text = QStringLiteral("%1/%2 recordings").arg(progress.done).arg(progress.total);
    if (progress.failed > 0) {
        text += QStringLiteral(", %1 failed").arg(progress.failed);
    }
    if (progress.doneThisRun == 0 || progress.elapsedSeconds <= 0) {
        return text;
    }
    text += QStringLiteral(", %1 audio h/h").arg(progress.audioSeconds / progress.elapsedSeconds, 0, 'f', 1);
    // The counts are unsigned: capping done at total gives 0 left instead of wrapping round when
    // done is larger.
    const std::size_t left = progress.total - std::min(progress.total, progress.done);
    if (left > 0) {
        const double perRecording = progress.elapsedSeconds / double(progress.doneThisRun);
        text += QStringLiteral(", %1 left").arg(durationText(perRecording * double(left)));
    }
    return text;
}

} // namespace kolibra
