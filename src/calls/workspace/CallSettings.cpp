/*
 * Corrects detection parameters and moves the settings to and from one JSON record in the store.
 * One table of names and members drives both loading and storing of the numeric fields; the
 * channel and the auto level have other types and are handled separately in both functions.
 * Loading ends in usableParameters(), so odd stored values are corrected as well.
 */
#include "calls/workspace/CallSettings.h"

#include "shell/KvStore.h"
#include "shell/StorageKeys.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <climits>
#include <cmath>

namespace kolibra {
namespace {

constexpr double minimumBandwidthHz = 1'000;
constexpr double shortestDurationMs = 0.1;

double finiteOr(double value, double fallback) {
    return std::isfinite(value) ? value : fallback;
}

// The record's fields, by their stored names.
struct StoredNumber {
    const char* name;
    double CallDetectionParameters::*member;
};
// The names are the storage format: after renaming one, values stored under the old name are
// ignored. A new double parameter needs an entry here to be kept between sessions.
constexpr StoredNumber numberFields[] = {
    {"bandMinHz", &CallDetectionParameters::bandMinHz},
    {"bandMaxHz", &CallDetectionParameters::bandMaxHz},
    {"thresholdDb", &CallDetectionParameters::thresholdDb},
    {"minDurationMs", &CallDetectionParameters::minDurationMs},
    {"mergeGapMs", &CallDetectionParameters::mergeGapMs},
    {"maxDurationMs", &CallDetectionParameters::maxDurationMs},
};

} // namespace

// The order matters: the lower band edge and the shortest duration are settled first, because the
// upper edge and the longest duration are measured against them.
CallDetectionParameters usableParameters(CallDetectionParameters p, int channelCount) {
    const CallDetectionParameters defaults;
    p.bandMinHz = std::max(0.0, finiteOr(p.bandMinHz, defaults.bandMinHz));
    // With a lower edge of 20,000 Hz, an upper edge of 15,000 becomes 21,000.
    p.bandMaxHz = std::max(p.bandMinHz + minimumBandwidthHz, finiteOr(p.bandMaxHz, defaults.bandMaxHz));
    // std::clamp() passes NaN through, so finiteOr() has to come first.
    p.thresholdDb = std::clamp(finiteOr(p.thresholdDb, defaults.thresholdDb), 1.0, 60.0);
    p.minDurationMs = std::max(shortestDurationMs, finiteOr(p.minDurationMs, defaults.minDurationMs));
    p.maxDurationMs = std::max(p.minDurationMs, finiteOr(p.maxDurationMs, defaults.maxDurationMs));
    p.mergeGapMs = std::max(0.0, finiteOr(p.mergeGapMs, defaults.mergeGapMs));
    // A count of 0 is treated as 1, which leaves channel 0 and keeps the clamp's bounds in order.
    p.channel = std::clamp(p.channel, 0, std::max(1, channelCount) - 1);
    return p;
}

CallSettings loadCallSettings(const KvStore& store) {
    CallSettings settings;
    const std::optional<QString> text = store.getItem(storageKey::callSettings);
    if (!text) {
        return settings;
    }
    // Text that is not a JSON object yields an empty record, and the defaults stay.
    const QJsonObject record = QJsonDocument::fromJson(text->toUtf8()).object();
    for (const StoredNumber& field : numberFields) {
        const QJsonValue value = record.value(QLatin1String(field.name));
        if (value.isDouble()) {
            settings.parameters.*field.member = value.toDouble();
        }
    }
    if (const QJsonValue channel = record.value(QLatin1String("channel")); channel.isDouble()) {
        // Limited while still a double, since converting an out-of-range double to int is
        // undefined.
        settings.parameters.channel = int(std::clamp(channel.toDouble(), 0.0, double(INT_MAX)));
    }
    if (const QJsonValue autoLevel = record.value(QLatin1String("autoLevel")); autoLevel.isBool()) {
        settings.autoLevel = autoLevel.toBool();
    }
    // No document's channel count is known here, so the channel is limited to the real count only
    // when the settings are applied.
    settings.parameters = usableParameters(settings.parameters, INT_MAX);
    return settings;
}

void storeCallSettings(KvStore& store, const CallSettings& settings) {
    QJsonObject record;
    for (const StoredNumber& field : numberFields) {
        record.insert(QLatin1String(field.name), settings.parameters.*field.member);
    }
    record.insert(QLatin1String("channel"), settings.parameters.channel);
    record.insert(QLatin1String("autoLevel"), settings.autoLevel);
    store.saveSettings({{storageKey::callSettings,
                         QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact))}});
}

} // namespace kolibra
