/*
 * Rebuilds the start-up settings from the key-value store, which it only reads. Loading starts
 * from the defaults of the settings structs; one loader per stored JSON record passes fields to
 * small readers, and these overwrite a field only when the stored value converts and passes its
 * check, so one bad value leaves its neighbours intact. Conversion goes through finiteNumber and
 * truthy, which accept loosely typed values such as numbers held as text. Theme, language and
 * dyslexic mode are plain text entries, read without JSON.
 */
#include "shell/SettingsLoader.h"

#include "shell/KvStore.h"
#include "shell/SettingsConstants.h"
#include "shell/StorageKeys.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <cmath>

namespace kolibra {

namespace {

// Converts text to a finite number. A prefix selects base 16, 8 or 2 and is cut off before the
// digits are read, so "0x1F" gives 31 and "0b101" gives 5; a prefix with no digits after it fails.
// Other text is read as a decimal in the C locale, whatever the user's locale is.
std::optional<double> numberFromText(QString text) {
    text = text.trimmed();
    if (text.isEmpty()) {
        // Blank text counts as 0 and not as a failure, so it can replace a default.
        return 0.0;
    }
    bool ok = false;
    double value = 0;
    const QStringView prefix = QStringView(text).left(2);
    if (prefix == u"0x" || prefix == u"0X") {
        value = double(text.mid(2).toULongLong(&ok, 16));
    } else if (prefix == u"0o" || prefix == u"0O") {
        value = double(text.mid(2).toULongLong(&ok, 8));
    } else if (prefix == u"0b" || prefix == u"0B") {
        value = double(text.mid(2).toULongLong(&ok, 2));
    } else {
        value = QLocale::c().toDouble(text, &ok);
    }
    // Text can also parse as an infinity or NaN, so a successful parse is not enough.
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

/** The stored record of a JSON key, or an empty record when it is missing, unparsable or no record. */
QJsonObject storedRecord(const KvStore& store, const QString& key) {
    const std::optional<QString> text = store.getItem(key);
    if (!text) {
        return {};
    }
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8());
    return document.isObject() ? document.object() : QJsonObject{};
}

// Field readers: each gives the stored field when it passes, else the value it already holds.

void readNumber(const QJsonObject& record, QStringView name, double& field,
                bool (*accept)(double) = nullptr) {
    if (!record.contains(name)) {
        return;
    }
    // A stored null or false converts to 0 here and replaces the held value, unless the accept
    // check refuses 0.
    const std::optional<double> value = finiteNumber(record.value(name));
    if (value && (accept == nullptr || accept(*value))) {
        field = *value;
    }
}

void readBool(const QJsonObject& record, QStringView name, bool& field) {
    // Without this test a missing field would read as false and switch off flags whose default is
    // true, such as showLeftChannel.
    if (record.contains(name)) {
        field = truthy(record.value(name));
    }
}

template <typename List>
void readChoice(const QJsonObject& record, QStringView name, QString& field, const List& list) {
    const QJsonValue value = record.value(name);
    // Choices are not converted: the value must be a string that equals a list entry exactly,
    // including its case.
    if (value.isString() && isOneOf(list, value.toString())) {
        field = value.toString();
    }
}

void readFftSize(const QJsonObject& record, QStringView name, int& field) {
    // The transform only exists for these sizes.
    const std::optional<double> value = finiteNumber(record.value(name));
    for (const int size : fftSizes) {
        // An absent number equals no size, so the field keeps its default. The text "1024"
        // converts and matches, while 1000 matches nothing.
        if (value == double(size)) {
            field = size;
        }
    }
}

bool positive(double value) {
    return value > 0;
}
bool negative(double value) {
    return value < 0;
}
bool atLeastOne(double value) {
    return value >= 1;
}

SpectralSettings loadSpectral(const KvStore& store) {
    const QJsonObject record = storedRecord(store, storageKey::defaults);
    // The struct's own defaults are the fallback, so an empty record returns them unchanged.
    SpectralSettings spectral;
    readFftSize(record, u"fftSize", spectral.fftSize);
    readChoice(record, u"windowKind", spectral.windowKind, windowKinds);
    readNumber(record, u"overlap", spectral.overlap);
    // The level rule divides by the threshold: it must stay below 0 dB.
    readNumber(record, u"threshold", spectral.threshold, negative);
    return spectral;
}

// A stored record replaces the default one whole: a missing flag reads as false.
PowerSettings loadPowerSettings(const QJsonValue& stored) {
    PowerSettings power;
    // A value that is no object keeps both flags at their default of true, whereas an empty object
    // turns both off and keeps only the default size and window kind.
    if (!stored.isObject()) {
        return power;
    }
    const QJsonObject record = stored.toObject();
    readFftSize(record, u"fftSize", power.fftSize);
    readChoice(record, u"windowKind", power.windowKind, windowKinds);
    power.logarithmic = truthy(record.value(u"logarithmic"));
    power.continuousUpdate = truthy(record.value(u"continuousUpdate"));
    return power;
}

void loadGeneral(const KvStore& store, AppliedSettings& settings) {
    const QJsonObject record = storedRecord(store, storageKey::generalSettings);
    // The older single grid switch sets both grids unless they are stored on their own.
    settings.showVerticalGrid = settings.showHorizontalGrid = truthy(record.value(u"showGrid"));
    // These must run after the line that sets both grids, or the single switch would overwrite
    // them. With showGrid true and showHorizontalGrid false, only the vertical grid is shown.
    readBool(record, u"showVerticalGrid", settings.showVerticalGrid);
    readBool(record, u"showHorizontalGrid", settings.showHorizontalGrid);
    // A step of 0 or less would draw grid lines without end.
    readNumber(record, u"gridTimeStep", settings.gridTimeStep, positive);
    readNumber(record, u"gridFrequencyStep", settings.gridFrequencyStep, positive);
    if (record.value(u"gridColor").isString()) {
        settings.gridColor = record.value(u"gridColor").toString();
    }
    readNumber(record, u"gridOpacity", settings.gridOpacity);
}

// Fills the settings through the reference and returns the frequency bounds separately, because
// AppliedSettings has no field for them. A bound that is missing or does not convert stays 0.
FrequencyBand loadUi(const KvStore& store, AppliedSettings& settings) {
    const QJsonObject record = storedRecord(store, storageKey::uiSettings);
    FrequencyBand band;
    readNumber(record, u"frequencyMin", band.min);
    readNumber(record, u"frequencyMax", band.max);
    readChoice(record, u"spectrogramPalette", settings.spectrogramPalette, spectrogramPalettes);
    readNumber(record, u"spectrogramContrast", settings.spectrogramContrast);
    readNumber(record, u"spectrogramDefaultDurationMs", settings.spectrogramDefaultDurationMs);
    readNumber(record, u"oscillogramDefaultDurationMs", settings.oscillogramDefaultDurationMs);
    readChoice(record, u"oscillogramAmplitudeScale", settings.oscillogramAmplitudeScale,
               oscillogramAmplitudeScales);
    readBool(record, u"oscillogramLines", settings.oscillogramLines);
    readBool(record, u"oscillogramShowZeroLine", settings.oscillogramShowZeroLine);
    readBool(record, u"showLeftChannel", settings.showLeftChannel);
    readBool(record, u"showRightChannel", settings.showRightChannel);
    readBool(record, u"autoDetectTimeExpansion", settings.autoDetectTimeExpansion);
    readBool(record, u"applyTimeExpansionToPlayback", settings.applyTimeExpansionToPlayback);
    // Real times and frequencies are divided and multiplied by these: below 1 they make no sense.
    readNumber(record, u"soundFormatSampleRate", settings.soundFormatSampleRate, atLeastOne);
    readNumber(record, u"timeExpansionFactor", settings.timeExpansionFactor, atLeastOne);
    if (record.contains(u"powerSettings")) {
        settings.powerSettings = loadPowerSettings(record.value(u"powerSettings"));
    }
    return band;
}

} // namespace

std::optional<double> finiteNumber(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Double:
        return std::isfinite(value.toDouble()) ? std::optional(value.toDouble()) : std::nullopt;
    case QJsonValue::Bool:
        return value.toBool() ? 1.0 : 0.0;
    case QJsonValue::Null:
        return 0.0;
    case QJsonValue::String:
        return numberFromText(value.toString());
    // Arrays, objects and undefined values, which is what a missing field yields, have no number
    // here, so the readers keep what they hold.
    default:
        return std::nullopt;
    }
}

bool truthy(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::Double:
        return value.toDouble() != 0 && !std::isnan(value.toDouble());
    case QJsonValue::String:
        // Only emptiness counts, so the texts "0" and "false" are both true.
        return !value.toString().isEmpty();
    case QJsonValue::Array:
    case QJsonValue::Object:
        return true;
    // Null and undefined land here, which makes a missing field false.
    default:
        return false;
    }
}

QString storedTheme(const KvStore& store) {
    const std::optional<QString> theme = store.getItem(storageKey::theme);
    // A missing entry and a name outside the list of themes both give "auto".
    return theme && isOneOf(themes, *theme) ? *theme : QStringLiteral("auto");
}

Language storedLanguage(const KvStore& store) {
    const std::optional<QString> code = store.getItem(storageKey::language);
    // The default covers two cases: no stored code, and a code that parseLanguage does not
    // recognise.
    return code ? parseLanguage(*code).value_or(defaultLanguage) : defaultLanguage;
}

bool storedDyslexicMode(const KvStore& store) {
    // The comparison is with the exact text "true"; an absent entry is an empty optional, which
    // equals no string, and gives false.
    return store.getItem(storageKey::dyslexicMode) == QStringLiteral("true");
}

// The loaders write separate fields of the same struct, so their order does not matter. A new
// field read by two of them would make the later call win.
LoadedSettings loadSettings(const KvStore& store) {
    LoadedSettings loaded;
    loaded.settings.spectral = loadSpectral(store);
    loadGeneral(store, loaded.settings);
    loaded.frequencyBounds = loadUi(store, loaded.settings);
    loaded.settings.theme = storedTheme(store);
    loaded.settings.language = storedLanguage(store);
    loaded.settings.dyslexicMode = storedDyslexicMode(store);
    return loaded;
}

} // namespace kolibra
