/*
 * Carries the settings between the applied values, the drafts being edited and the text entries of
 * the key-value store. draftsFrom fills the drafts, commitDrafts turns them back into applied
 * settings together with a band corrected by clampBand, and defaultSettingsEntries serialises such
 * a commit. The functions keep no state and change none of their arguments. Each copy is written
 * field by field, so a new setting has to be added by hand at every stage it should pass through,
 * or its value is dropped on the way.
 */
#include "shell/SettingsRules.h"

#include "shell/StorageKeys.h"
#include "shell/Translator.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>

namespace kolibra {

// Searched by value in one direction and by pair in the other, with the first match winning, so
// both the values and the pairs must stay distinct between rows.
const std::array<AudioInterpretationPreset, 2> audioInterpretationPresets{{
    {u"time-expansion", textKey("settings.audio.preset.timeExpansion"), true, 10},
    {u"audible", textKey("settings.audio.preset.audible"), false, 1},
}};

// Looks the value up row by row. "custom" has no row, so it takes the same path as an unknown
// value.
std::pair<bool, double> audioInterpretationPresetValues(QStringView value) {
    for (const auto& preset : audioInterpretationPresets) {
        if (preset.value == value) {
            return {preset.autoDetectTimeExpansion, preset.timeExpansionFactor};
        }
    }
    // This pair equals the "audible" row, so feeding it to matchingAudioInterpretationPreset gives
    // "audible" and not "custom".
    return {false, 1};
}

QString matchingAudioInterpretationPreset(bool autoDetectTimeExpansion, double timeExpansionFactor) {
    for (const auto& preset : audioInterpretationPresets) {
        // Both parts must match, and the factor is compared exactly. That works because 10 and 1
        // have exact double values: (true, 10) gives "time-expansion", while (true, 8) and (false,
        // 10) both give "custom".
        if (preset.autoDetectTimeExpansion == autoDetectTimeExpansion &&
            preset.timeExpansionFactor == timeExpansionFactor) {
            return preset.value.toString();
        }
    }
    return QStringLiteral("custom");
}

FrequencyBand clampBand(FrequencyBand band, double sampleRate) {
    // Highest frequency the sample rate can carry, for example 24000 for 48000. A NaN, infinite or
    // negative rate counts as 0.
    const double n = std::isfinite(sampleRate) ? std::max(0.0, sampleRate / 2) : 0.0;
    if (n == 0) {
        return {0, 0};
    }
    // Width the band must keep: 1 Hz, or the whole range when that is narrower. Since w never
    // exceeds n, the upper bound n - w below cannot go negative, which std::clamp needs for valid
    // bounds.
    const double w = std::min(1.0, n);
    // Stopping at n - w leaves room for the width above the minimum. At 48000 a minimum of 30000
    // becomes 23999, and the band ends at 24000. A NaN or infinite minimum starts at 0.
    const double min = std::isfinite(band.min) ? std::clamp(band.min, 0.0, n - w) : 0.0;
    const double m = band.max > 0 ? band.max : n; // NaN reads as "no maximum"
    // The minimum wins when the two limits are crossed or too close: {5000, 2000} at 48000 becomes
    // {5000, 5001}. An infinite maximum is cut to n here.
    return {min, std::max(min + w, std::min(m, n))};
}

// Copies values without correcting them. Range checks wait until commitDrafts, so a draft can hold
// whatever is typed in the meantime.
DraftState draftsFrom(const AppliedSettings& applied, FrequencyBand viewBand, double documentSampleRate) {
    DraftState draft;
    draft.draftSettings = applied.spectral;
    draft.draftFrequencyMin = viewBand.min;
    // Shows a real number in place of the 0 that stands for no limit: at 44100 the draft reads
    // 22050. Just an exact 0 is replaced here, whereas clampBand also reads negative maxima that
    // way.
    draft.draftFrequencyMax = viewBand.max == 0 ? documentSampleRate / 2 : viewBand.max;
    draft.draftSpectrogramPalette = applied.spectrogramPalette;
    draft.draftSpectrogramContrast = applied.spectrogramContrast;
    draft.draftSpectrogramDefaultDurationMs = applied.spectrogramDefaultDurationMs;
    draft.draftOscillogramDefaultDurationMs = applied.oscillogramDefaultDurationMs;
    draft.draftOscillogramAmplitudeScale = applied.oscillogramAmplitudeScale;
    draft.draftOscillogramLines = applied.oscillogramLines;
    draft.draftOscillogramShowZeroLine = applied.oscillogramShowZeroLine;
    draft.draftShowLeftChannel = applied.showLeftChannel;
    draft.draftShowRightChannel = applied.showRightChannel;
    draft.draftAutoDetectTimeExpansion = applied.autoDetectTimeExpansion;
    draft.draftApplyTimeExpansionToPlayback = applied.applyTimeExpansionToPlayback;
    draft.draftSoundFormatSampleRate = applied.soundFormatSampleRate;
    draft.draftTimeExpansionFactor = applied.timeExpansionFactor;
    draft.draftPowerSettings = applied.powerSettings;
    draft.draftShowVerticalGrid = applied.showVerticalGrid;
    draft.draftShowHorizontalGrid = applied.showHorizontalGrid;
    draft.draftGridTimeStep = applied.gridTimeStep;
    draft.draftGridFrequencyStep = applied.gridFrequencyStep;
    draft.draftGridColor = applied.gridColor;
    draft.draftGridOpacity = applied.gridOpacity;
    draft.draftTheme = applied.theme;
    draft.draftLanguage = applied.language;
    draft.draftDyslexicMode = applied.dyslexicMode;
    return draft;
}

namespace {

// The number fields accept anything typed; below 1 (or unreadable) they mean 1.
double atLeastOne(double value) {
    // The comparison is false for NaN, so an unreadable number falls through to 1. For example 0.5
    // gives 1 and 2.5 stays 2.5.
    return value >= 1 ? value : 1;
}

// QJsonDocument produces UTF-8 bytes, which are decoded here because the entries are stored as
// strings. The compact form has no line breaks or indentation.
QString compactJson(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

// Builds a new result and leaves both inputs alone, so the caller decides when the commit takes
// effect. The band is clamped against the document's own sample rate, not against the sound format
// rate held in the drafts.
SettingsCommit commitDrafts(const AppliedSettings& current, const DraftState& draft,
                            double documentSampleRate) {
    // Starting from a copy of the current settings lets a field that no draft covers keep its
    // value.
    SettingsCommit commit{current,
                          clampBand({draft.draftFrequencyMin, draft.draftFrequencyMax}, documentSampleRate)};
    // A reference into the commit, so the assignments below land in the returned value.
    AppliedSettings& applied = commit.applied;
    applied.spectral = draft.draftSettings;
    // This rate and the expansion factor are the two settings corrected on commit. The other
    // drafts are taken over as they stand.
    applied.soundFormatSampleRate = atLeastOne(draft.draftSoundFormatSampleRate);
    applied.timeExpansionFactor = atLeastOne(draft.draftTimeExpansionFactor);
    applied.autoDetectTimeExpansion = draft.draftAutoDetectTimeExpansion;
    applied.applyTimeExpansionToPlayback = draft.draftApplyTimeExpansionToPlayback;
    applied.dyslexicMode = draft.draftDyslexicMode;
    applied.language = draft.draftLanguage;
    applied.theme = draft.draftTheme;
    applied.showVerticalGrid = draft.draftShowVerticalGrid;
    applied.showHorizontalGrid = draft.draftShowHorizontalGrid;
    applied.gridTimeStep = draft.draftGridTimeStep;
    applied.gridFrequencyStep = draft.draftGridFrequencyStep;
    applied.gridColor = draft.draftGridColor;
    applied.gridOpacity = draft.draftGridOpacity;
    applied.spectrogramContrast = draft.draftSpectrogramContrast;
    applied.spectrogramPalette = draft.draftSpectrogramPalette;
    applied.spectrogramDefaultDurationMs = draft.draftSpectrogramDefaultDurationMs;
    applied.oscillogramDefaultDurationMs = draft.draftOscillogramDefaultDurationMs;
    applied.oscillogramAmplitudeScale = draft.draftOscillogramAmplitudeScale;
    applied.oscillogramLines = draft.draftOscillogramLines;
    applied.oscillogramShowZeroLine = draft.draftOscillogramShowZeroLine;
    applied.showLeftChannel = draft.draftShowLeftChannel;
    applied.showRightChannel = draft.draftShowRightChannel;
    applied.powerSettings = draft.draftPowerSettings;
    return commit;
}

// The comparison is case-sensitive, and a name other than these two gives the light style whatever
// the system prefers.
bool isDarkTheme(QStringView theme, bool systemPrefersDark) {
    return theme == u"dark" || (theme == u"auto" && systemPrefersDark);
}

// Builds the entries without writing them to a store. Key names inside the JSON are part of the
// stored format: renaming one means values saved earlier are no longer found under it.
KvEntries defaultSettingsEntries(const SettingsCommit& commit) {
    const AppliedSettings& s = commit.applied;
    KvEntries entries;
    entries.insert(storageKey::defaults, compactJson({
                                             {QStringLiteral("fftSize"), s.spectral.fftSize},
                                             {QStringLiteral("windowKind"), s.spectral.windowKind},
                                             {QStringLiteral("overlap"), s.spectral.overlap},
                                             {QStringLiteral("threshold"), s.spectral.threshold},
                                         }));
    // Stored as a bare word and not as a JSON object, as are the language and theme below.
    entries.insert(storageKey::dyslexicMode,
                   s.dyslexicMode ? QStringLiteral("true") : QStringLiteral("false"));
    // The language is an enum and needs its code as text, while the theme is already held as text.
    entries.insert(storageKey::language, languageCode(s.language));
    entries.insert(storageKey::theme, s.theme);
    entries.insert(storageKey::generalSettings,
                   compactJson({
                       {QStringLiteral("showVerticalGrid"), s.showVerticalGrid},
                       {QStringLiteral("showHorizontalGrid"), s.showHorizontalGrid},
                       {QStringLiteral("gridTimeStep"), s.gridTimeStep},
                       {QStringLiteral("gridFrequencyStep"), s.gridFrequencyStep},
                       {QStringLiteral("gridColor"), s.gridColor},
                       {QStringLiteral("gridOpacity"), s.gridOpacity},
                   }));
    // Nested as an object inside the UI entry below, so the power settings have no store key of
    // their own here.
    const QJsonObject power{
        {QStringLiteral("fftSize"), s.powerSettings.fftSize},
        {QStringLiteral("windowKind"), s.powerSettings.windowKind},
        {QStringLiteral("logarithmic"), s.powerSettings.logarithmic},
        {QStringLiteral("continuousUpdate"), s.powerSettings.continuousUpdate},
    };
    // The band comes from the commit and not from the applied settings. After commitDrafts it is
    // already clamped, so a draft maximum of 0 at 48000 is stored as 24000. QJsonObject keeps its
    // keys sorted, so the order written here does not affect the text.
    entries.insert(storageKey::uiSettings,
                   compactJson({
                       {QStringLiteral("frequencyMax"), commit.frequencyBand.max},
                       {QStringLiteral("frequencyMin"), commit.frequencyBand.min},
                       {QStringLiteral("spectrogramPalette"), s.spectrogramPalette},
                       {QStringLiteral("spectrogramContrast"), s.spectrogramContrast},
                       {QStringLiteral("spectrogramDefaultDurationMs"), s.spectrogramDefaultDurationMs},
                       {QStringLiteral("oscillogramAmplitudeScale"), s.oscillogramAmplitudeScale},
                       {QStringLiteral("oscillogramDefaultDurationMs"), s.oscillogramDefaultDurationMs},
                       {QStringLiteral("oscillogramLines"), s.oscillogramLines},
                       {QStringLiteral("oscillogramShowZeroLine"), s.oscillogramShowZeroLine},
                       {QStringLiteral("showLeftChannel"), s.showLeftChannel},
                       {QStringLiteral("showRightChannel"), s.showRightChannel},
                       {QStringLiteral("autoDetectTimeExpansion"), s.autoDetectTimeExpansion},
                       {QStringLiteral("applyTimeExpansionToPlayback"), s.applyTimeExpansionToPlayback},
                       {QStringLiteral("soundFormatSampleRate"), s.soundFormatSampleRate},
                       {QStringLiteral("timeExpansionFactor"), s.timeExpansionFactor},
                       {QStringLiteral("powerSettings"), power},
                   }));
    return entries;
}

} // namespace kolibra
