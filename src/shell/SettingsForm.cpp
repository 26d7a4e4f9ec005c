/*
 * Supplies the settings dialog with its fixed choice lists, its summary texts and the limits of
 * its frequency fields. The functions keep no state: document facts, drafts and translator come in
 * as arguments, and results are worked out anew on each call. Only the quick preset choice
 * remembers something, a flag that holds it on "custom"; without it the shown name follows from
 * the two interpretation drafts.
 */
#include "shell/SettingsForm.h"

#include "shell/NumberFormat.h"
#include "shell/SettingsRules.h"
#include "shell/Translator.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kolibra {
namespace {

constexpr std::array<FixedChoice, 5> kTimeSteps{
    {{u"50 ms", 0.05}, {u"100 ms", 0.1}, {u"500 ms", 0.5}, {u"1 s", 1}, {u"5 s", 5}}};
constexpr std::array<FixedChoice, 4> kFrequencySteps{
    {{u"5 kHz", 5000}, {u"10 kHz", 10000}, {u"25 kHz", 25000}, {u"50 kHz", 50000}}};

constexpr std::array<int, 20> overlapList() {
    std::array<int, 20> list{};
    for (int i = 0; i < 20; ++i) {
        list[std::size_t(i)] = i * 5;
    }
    return list;
}
constexpr std::array<int, 20> kOverlaps = overlapList();

TextParams fileParams(const DocumentFacts& facts, Language language) {
    // A missing, zero or negative header value falls back to 16 bits here, and below to the
    // document's channel count, raised to at least 1.
    const int bits = facts.bitsPerSample.value_or(0) > 0 ? *facts.bitsPerSample : 16;
    const int channels =
        facts.fileChannels.value_or(0) > 0 ? *facts.fileChannels : std::max(1, facts.documentChannels);
    return {{"sampleRate", formatNumber(facts.sampleRate, language)}, {"bits", bits}, {"channels", channels}};
}

// Infinity would pass through std::max unchanged, so a non-finite value is replaced by 1 first.
double positiveOrOne(double value) {
    return std::isfinite(value) ? std::max(1.0, value) : 1.0;
}

} // namespace

std::span<const FixedChoice> gridTimeStepChoices() {
    return kTimeSteps;
}

std::span<const FixedChoice> gridFrequencyStepChoices() {
    return kFrequencySteps;
}

std::span<const int> overlapChoices() {
    return kOverlaps;
}

QString audioSummaryText(const DocumentFacts& facts, const Translator& translator) {
    return translator.t(u"settings.audio.summary", fileParams(facts, translator.language()));
}

QString calculatedSampleRateText(const DraftState& draft, const Translator& translator) {
    // A rate of 38400 with a factor of 10 gives 384000; a factor of 0.5 counts as 1 and leaves
    // 38400.
    const double rate =
        positiveOrOne(draft.draftSoundFormatSampleRate) * positiveOrOne(draft.draftTimeExpansionFactor);
    return translator.t(u"settings.audio.calculatedSampleRate",
                        {{"sampleRate", formatNumber(rate, translator.language())}});
}

QString spectrogramSummaryText(const DocumentFacts& facts, const Translator& translator) {
    return translator.t(u"settings.spectrogram.summary", fileParams(facts, translator.language()));
}

QString nyquistText(double sampleRate, const Translator& translator) {
    return QStringLiteral("Nyquist: %1 Hz")
        .arg(formatNumber(frequencyMaxLimit(sampleRate), translator.language()));
}

QString opacityText(double opacity) {
    return QString::number(std::lround(opacity * 100)) + QStringLiteral(" %");
}

double frequencyMinLimit(double sampleRate) {
    // Staying 1 Hz under the maximum keeps the band from closing: a rate of 48000 gives 24000 for
    // the maximum and 23999 here. A rate of 0 gives 0 for both.
    return std::max(0.0, frequencyMaxLimit(sampleRate) - 1);
}

double frequencyMaxLimit(double sampleRate) {
    return std::isfinite(sampleRate) ? std::max(0.0, sampleRate / 2) : 0.0;
}

DraftState withAudioPreset(DraftState draft, QStringView preset) {
    if (preset != u"custom") {
        // The tie fills the flag first and the factor second, so the preset function has to return
        // them in that order.
        std::tie(draft.draftAutoDetectTimeExpansion, draft.draftTimeExpansionFactor) =
            audioInterpretationPresetValues(preset);
    }
    return draft;
}

QString AudioPresetChoice::shown(const DraftState& draft) const {
    // The flag wins even when the drafts happen to match a preset.
    return m_custom ? QStringLiteral("custom")
                    : matchingAudioInterpretationPreset(draft.draftAutoDetectTimeExpansion,
                                                        draft.draftTimeExpansionFactor);
}

} // namespace kolibra
