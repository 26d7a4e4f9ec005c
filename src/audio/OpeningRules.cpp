/*
 * Works out, from the header and the settings, how much of a file to load and show first, and
 * sorts host refusals by their text. planOpening combines the view length, the complete-load test
 * and the one-read limit into a plan; the other functions are independent checks on channel
 * counts, time expansion, messages and paths. Nothing here reads a file.
 */
#include "audio/OpeningRules.h"

#include "audio/TimelineReading.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace kolibra {

namespace {

bool positiveFinite(double value) {
    return std::isfinite(value) && value > 0;
}

} // namespace

double defaultViewDuration(double fileDuration, double defaultDurationMs) {
    if (!positiveFinite(fileDuration)) {
        return 0.0;
    }
    // Written as a negation so that NaN, like 0 and below, means the whole file.
    if (!(defaultDurationMs > 0)) {
        return fileDuration;
    }
    return std::min(fileDuration, defaultDurationMs / 1000.0);
}

bool isCompleteLoadEligible(const WavMetadata& metadata) {
    // Computed in double, where the product cannot wrap. 20 MiB of 16-bit samples pass the limit
    // on the data chunk but need 40 MiB as floats, so they fail on this value.
    const double floatBytes = double(metadata.sampleCount) * double(metadata.channels) * 4.0;
    return metadata.dataSize > 0 && metadata.dataSize <= std::uint64_t(completeLoadByteLimit) &&
           metadata.sampleCount > 0 && metadata.channels > 0 && floatBytes <= double(completeLoadByteLimit);
}

OpeningPlan planOpening(const WavMetadata& metadata, double defaultDurationMs) {
    OpeningPlan plan;
    plan.defaultViewDuration = defaultViewDuration(metadata.duration, defaultDurationMs);
    plan.completeLoadEligible = isCompleteLoadEligible(metadata);
    const double rate = metadata.sampleRate;
    const auto count = qint64(metadata.sampleCount);
    // The preview is one read: with many channels it shows a shorter stretch.
    const qint64 limit = std::min(previewSampleLimit, framesPerRead(metadata.channels));
    if (plan.completeLoadEligible && count <= limit) {
        plan.previewSampleCount = count;
    } else if (positiveFinite(plan.defaultViewDuration) && positiveFinite(rate) && count > 0) {
        const double seconds = std::min(plan.defaultViewDuration, previewSecondsLimit);
        // Rounded up so that a partial last frame is still covered. A 10 s view at 384000 Hz wants
        // 3,840,000 frames; if one read allows it, the limit is 2,000,000 and the initial view
        // becomes about 5.2 s.
        plan.previewSampleCount = std::min({count, limit, qint64(std::ceil(seconds * rate))});
    }
    plan.initialViewDuration =
        plan.previewSampleCount == 0 || !positiveFinite(rate)
            ? plan.defaultViewDuration
            : std::min(plan.defaultViewDuration, double(plan.previewSampleCount) / rate);
    return plan;
}

std::optional<QString> channelCountRefusal(int channels) {
    if (channels <= maxShownChannels) {
        return std::nullopt;
    }
    return QStringLiteral("The file has %1 channels; at most %2 can be shown.")
        .arg(channels)
        .arg(maxShownChannels);
}

double detectedTimeExpansionFactor(double sampleRate, bool autoDetect, double currentFactor,
                                   std::optional<double> declaredFactor) {
    if (!autoDetect) {
        return currentFactor;
    }
    if (declaredFactor) {
        return *declaredFactor;
    }
    return sampleRate < timeExpansionRateThreshold ? 10.0 : 1.0;
}

bool mayBeUnfinishedRecording(const QString& hostError) {
    // Both texts are also in isWavFormatRefusal's list, so one message can satisfy both tests.
    return hostError == u"The WAV file contains a truncated chunk." ||
           hostError == u"The WAV fmt and data chunks are required.";
}

bool isWavFormatRefusal(const QString& hostError) {
    // Matched whole and case-sensitively, so a reworded host message would no longer count as a
    // refusal of the format.
    static const QStringList fixed = {
        QStringLiteral("The file must use the .wav extension."),
        QStringLiteral("Only WAV files can be opened."),
        QStringLiteral("The file is not a valid RIFF WAV container."),
        QStringLiteral("The WAV file contains a truncated chunk."),
        QStringLiteral("The WAV fmt and data chunks are required."),
        QStringLiteral("The WAV metadata is incomplete."),
        QStringLiteral("The WAV sample alignment is invalid."),
    };
    static const QRegularExpression numbered(
        QStringLiteral("^(Unsupported WAV format \\d+\\. Use PCM or IEEE Float WAV\\.|"
                       "Unsupported \\d+-bit PCM depth\\.|"
                       "Unsupported \\d+-bit depth for this WAV format\\.)$"));
    return fixed.contains(hostError) || numbered.match(hostError).hasMatch();
}

QString fileNameOfPath(const QString& path) {
    // lastIndexOf gives -1 when a separator is absent; with neither present, mid(0) returns the
    // whole path.
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

std::optional<QString> firstWavPath(const QStringList& paths) {
    for (const QString& path : paths) {
        if (path.toLower().endsWith(QStringLiteral(".wav"))) {
            return path;
        }
    }
    return std::nullopt;
}

} // namespace kolibra
