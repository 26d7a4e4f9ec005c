#pragma once

#include "shell/Settings.h"

#include <QString>
#include <QStringView>
#include <optional>
#include <span>

namespace kolibra {

class Translator;

/** What the settings dialog shows of the open document, read when it opens. */
struct DocumentFacts {
    double sampleRate = 0;
    /** From the file's header; absent for a blank sequence or before the header is read. */
    std::optional<int> bitsPerSample;
    std::optional<int> fileChannels;
    int documentChannels = 0;
    /** The view's frequency bounds, which the frequency drafts start from. */
    FrequencyBand viewBand;
};

/** One entry of a fixed choice list: its label, the same in both languages, and its value. */
struct FixedChoice {
    QStringView label;
    double value;
};

std::span<const FixedChoice> gridTimeStepChoices();
std::span<const FixedChoice> gridFrequencyStepChoices();
/** 0 to 95 percent in steps of 5. */
std::span<const int> overlapChoices();

/** "The WAV declares {sampleRate} Hz · {bits} bits · {channels} channel(s)...". */
QString audioSummaryText(const DocumentFacts& facts, const Translator& translator);
/** The sample rate the drafts give: max(1, rate) × max(1, factor), formatted for the language. */
QString calculatedSampleRateText(const DraftState& draft, const Translator& translator);
/** The spectrogram panel's line about the file: rate, bits and channels. */
QString spectrogramSummaryText(const DocumentFacts& facts, const Translator& translator);
/** "Nyquist: 24 000 Hz", half the document sample rate. */
QString nyquistText(double sampleRate, const Translator& translator);
/** The grid opacity as the slider shows it: a rounded percentage and " %". */
QString opacityText(double opacity);

/** The bounds of the frequency fields: [0, n - 1] for the minimum, [1, n] for the maximum, n = rate / 2. */
double frequencyMinLimit(double sampleRate);
double frequencyMaxLimit(double sampleRate);

/** The drafts with both interpretation fields set from a preset; "custom" changes nothing. */
DraftState withAudioPreset(DraftState draft, QStringView preset);

/**
 * The quick preset choice: it names the preset matching the two interpretation drafts, or "custom".
 * Once the user edits the auto-detection or the factor by hand, or picks "custom", it stays on
 * "custom" until a preset is picked again or the dialog opens anew.
 */
class AudioPresetChoice {
public:
    QString shown(const DraftState& draft) const;
    void editedByHand() { m_custom = true; }
    void picked(QStringView preset) { m_custom = preset == u"custom"; }
    void reset() { m_custom = false; }

private:
    bool m_custom = false;
};

} // namespace kolibra
