/*
 * Turns a power spectrum payload into JSON and back. Stored text goes through
 * parsePowerSpectrumPayload(), which only adds the parsing step and then uses the same reader as a
 * value already in JSON, so both meet the same checks. The keys written by toJson() must match
 * those looked up in readPowerSpectrumPayload(), or a payload no longer survives the round trip.
 */
#include "views/power/PowerSpectrumPayload.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace kolibra {

QJsonObject toJson(const PowerSpectrumPayload& payload) {
    QJsonArray values;
    for (const PowerSpectrumPoint& point : payload.values) {
        values.append(QJsonObject{{QStringLiteral("frequency"), point.frequency},
                                  {QStringLiteral("decibels"), point.decibels}});
    }
    const PowerSettings& s = payload.settings;
    return QJsonObject{
        {QStringLiteral("values"), values},
        {QStringLiteral("frequencyMin"), payload.frequencyMin},
        {QStringLiteral("frequencyMax"), payload.frequencyMax},
        {QStringLiteral("interval"), payload.interval},
        {QStringLiteral("settings"), QJsonObject{{QStringLiteral("fftSize"), s.fftSize},
                                                 {QStringLiteral("windowKind"), s.windowKind},
                                                 {QStringLiteral("logarithmic"), s.logarithmic},
                                                 {QStringLiteral("continuousUpdate"), s.continuousUpdate}}}};
}

std::optional<PowerSpectrumPayload> readPowerSpectrumPayload(const QJsonValue& json) {
    // A value that is not an object becomes an empty one here, so its fields come out undefined
    // and fail the type check below.
    const QJsonObject object = json.toObject();
    const QJsonValue values = object.value(u"values");
    const QJsonValue low = object.value(u"frequencyMin");
    const QJsonValue high = object.value(u"frequencyMax");
    const QJsonValue interval = object.value(u"interval");
    const QJsonObject settings = object.value(u"settings").toObject();
    const QJsonValue fftSize = settings.value(u"fftSize");
    // These fields are required. The other three settings may be missing and do not cause a
    // refusal.
    if (!values.isArray() || !low.isDouble() || !high.isDouble() || !interval.isString() ||
        !fftSize.isDouble()) {
        return std::nullopt;
    }
    PowerSpectrumPayload payload;
    for (const QJsonValue& value : values.toArray()) {
        const QJsonObject point = value.toObject();
        const QJsonValue frequency = point.value(u"frequency");
        const QJsonValue decibels = point.value(u"decibels");
        // A single bad point refuses the whole payload, so a curve with gaps is never returned. An
        // empty array passes and gives a payload without points.
        if (!frequency.isDouble() || !decibels.isDouble()) {
            return std::nullopt;
        }
        payload.values.push_back({frequency.toDouble(), decibels.toDouble()});
    }
    payload.frequencyMin = low.toDouble();
    payload.frequencyMax = high.toDouble();
    payload.interval = interval.toString();
    payload.settings.fftSize = fftSize.toInt();
    // The member's initial value is passed as the fallback, so a missing or wrongly typed setting
    // keeps the default of PowerSettings. The next two settings work the same way.
    payload.settings.windowKind = settings.value(u"windowKind").toString(payload.settings.windowKind);
    payload.settings.logarithmic = settings.value(u"logarithmic").toBool(payload.settings.logarithmic);
    payload.settings.continuousUpdate =
        settings.value(u"continuousUpdate").toBool(payload.settings.continuousUpdate);
    return payload;
}

std::optional<PowerSpectrumPayload> parsePowerSpectrumPayload(const QString& text) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    // Valid JSON with an array at the top parses without error, hence the separate object test.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    return readPowerSpectrumPayload(document.object());
}

} // namespace kolibra
