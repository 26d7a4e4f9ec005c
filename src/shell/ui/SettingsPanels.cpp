/*
 * Fills the settings dialog's panels, one builder for each. A builder opens a form with section()
 * and adds rows to it, giving most controls a text key for the label and two lambdas: a getter
 * that reads the draft and a setter that changes it. Readouts have a getter alone, since they only
 * show text. The lambdas outlive the builder, so they work on the DraftState they are handed and
 * capture no local by reference. The audio rows of the general panel also share m_preset, which is
 * told of a change before the draft takes it.
 */
#include "shell/SettingsConstants.h"
#include "shell/SettingsModel.h"
#include "shell/SettingsRules.h"
#include "shell/Translator.h"
#include "shell/ui/SettingsDialog.h"

#include <QFormLayout>
#include <array>

// What each of the four panels holds, in order; the controls themselves are made in SettingsDialog.cpp.
namespace kolibra {
namespace {

// Pairs a value as the draft stores it with the text key of its label. The tables hold keys rather
// than finished text, so they can be constexpr and are translated when a panel is built.
struct KeyedLabel {
    QStringView value;
    const char* labelKey;
};

// Serves both the spectrogram and the power panel, so an entry added here appears in both lists.
// The value strings go into windowKind unchanged: altering one alters what is stored, while a
// label key can change freely.
constexpr std::array<KeyedLabel, 6> kWindowLabels{{
    {u"hann", textKey("settings.window.hann")},
    {u"hamming", textKey("settings.window.hamming")},
    {u"blackman", textKey("settings.window.blackman")},
    {u"parzen", textKey("settings.window.parzen")},
    {u"cosine", textKey("settings.window.cosine")},
    {u"rectangular", textKey("settings.window.rectangular")},
}};

// The value goes into draftTheme as it stands; table order is the order in which the items are
// handed to the list.
constexpr std::array<KeyedLabel, 3> kThemeLabels{{
    {u"auto", textKey("settings.theme.auto")},
    {u"light", textKey("settings.theme.light")},
    {u"dark", textKey("settings.theme.dark")},
}};

} // namespace

// Shared by the spectrogram and oscillogram panels. Both edit the same two draft fields, so a
// channel switched off on one panel is off on the other too. It opens a section of its own and
// keeps the form local: a row that a caller adds afterwards to its own form still lands in the
// earlier section.
void SettingsDialog::addChannels() {
    QFormLayout* form = section(m_translator.t(u"settings.stereo.legend"));
    addCheck(
        form, textKey("settings.stereo.left"), [](const DraftState& d) { return d.draftShowLeftChannel; },
        [](DraftState& d, bool on) { d.draftShowLeftChannel = on; });
    addCheck(
        form, textKey("settings.stereo.right"), [](const DraftState& d) { return d.draftShowRightChannel; },
        [](DraftState& d, bool on) { d.draftShowRightChannel = on; });
}

// Builds three sections through one variable: each later section() call points form at a new
// layout, so a row belongs to the section opened last before it. Moving a row across such a line
// moves it to another section.
void SettingsDialog::buildGeneral() {
    QFormLayout* form = section(m_translator.t(u"settings.general.interface"));
    addCheck(
        form, textKey("settings.general.dyslexic"), [](const DraftState& d) { return d.draftDyslexicMode; },
        [](DraftState& d, bool on) { d.draftDyslexicMode = on; });
    std::vector<Item> themeItems;
    // The keys are narrow strings in the table, hence the conversion to QString before the lookup.
    for (const KeyedLabel& theme : kThemeLabels) {
        themeItems.push_back({m_translator.t(QString::fromLatin1(theme.labelKey)), theme.value.toString()});
    }
    addChoice(
        form, textKey("settings.theme.label"), themeItems,
        [](const DraftState& d) { return QVariant(d.draftTheme); },
        [](DraftState& d, const QVariant& v) { d.draftTheme = v.toString(); });

    form = section(m_translator.t(u"settings.general.grids"));
    addCheck(
        form, textKey("settings.grid.vertical"), [](const DraftState& d) { return d.draftShowVerticalGrid; },
        [](DraftState& d, bool on) { d.draftShowVerticalGrid = on; });
    addCheck(
        form, textKey("settings.grid.horizontal"),
        [](const DraftState& d) { return d.draftShowHorizontalGrid; },
        [](DraftState& d, bool on) { d.draftShowHorizontalGrid = on; });
    // Step labels are taken from the choice table as they are, without the translator; the value
    // beside them is the number that reaches the draft.
    std::vector<Item> timeSteps;
    for (const FixedChoice& step : gridTimeStepChoices()) {
        timeSteps.push_back({step.label.toString(), step.value});
    }
    addChoice(
        form, textKey("settings.grid.timeStep"), timeSteps,
        [](const DraftState& d) { return QVariant(d.draftGridTimeStep); },
        [](DraftState& d, const QVariant& v) { d.draftGridTimeStep = v.toDouble(); });
    std::vector<Item> frequencySteps;
    for (const FixedChoice& step : gridFrequencyStepChoices()) {
        frequencySteps.push_back({step.label.toString(), step.value});
    }
    addChoice(
        form, textKey("settings.grid.frequencyStep"), frequencySteps,
        [](const DraftState& d) { return QVariant(d.draftGridFrequencyStep); },
        [](DraftState& d, const QVariant& v) { d.draftGridFrequencyStep = v.toDouble(); });
    addColour(form, textKey("settings.grid.color"));
    // The slider moves in whole positions and the scale turns them into opacity: 0 to 20 at 0.05
    // covers 0 to 1, so position 7 stands for 0.35. Changing the scale means changing the maximum
    // with it.
    addSlider(
        form, textKey("settings.grid.opacity"), 0, 20, 0.05,
        [](const DraftState& d) { return d.draftGridOpacity; },
        [](DraftState& d, double v) { d.draftGridOpacity = v; }, opacityText);

    form = section(m_translator.t(u"settings.general.audioInterpretation"));
    // Ignores the draft: the summary describes the document from m_facts, the dialog's own copy,
    // so editing the rows below does not alter it.
    addReadout(form, "audioSummary",
               [this](const DraftState&) { return audioSummaryText(m_facts, m_translator); });
    addCheck(
        form, textKey("settings.audio.autoDetect"),
        [](const DraftState& d) { return d.draftAutoDetectTimeExpansion; },
        [this](DraftState& d, bool on) {
            // Reported first, so that m_preset knows the change was made by hand and did not come
            // from picking a preset. The expansion factor below does the same.
            m_preset.editedByHand();
            d.draftAutoDetectTimeExpansion = on;
        });
    addCheck(
        form, textKey("settings.audio.applyExpansionToPlayback"),
        [](const DraftState& d) { return d.draftApplyTimeExpansionToPlayback; },
        [](DraftState& d, bool on) { d.draftApplyTimeExpansionToPlayback = on; });
    std::vector<Item> presets;
    for (const AudioInterpretationPreset& preset : audioInterpretationPresets) {
        presets.push_back({m_translator.t(QString::fromLatin1(preset.labelKey)), preset.value.toString()});
    }
    // Added after the loop because it comes from no entry of the preset table; it has its own text
    // key and a fixed value.
    presets.push_back({m_translator.t(u"settings.audio.preset.custom"), QStringLiteral("custom")});
    // The one choice here that is not backed by a single draft field. What it shows is worked out
    // by m_preset from the draft, so it can change when other rows are edited.
    addChoice(
        form, textKey("settings.audio.quickPreset"), presets,
        [this](const DraftState& d) { return QVariant(m_preset.shown(d)); },
        [this](DraftState& d, const QVariant& v) {
            // The pick is recorded before the draft changes. withAudioPreset() then returns a
            // whole draft that replaces the old one, so a single pick can alter several fields,
            // and the other rows have to be read again from the result.
            m_preset.picked(v.toString());
            d = withAudioPreset(d, v.toString());
        });
    // The range starts at 1, so this row offers no zero or negative rate.
    addNumber(
        form, textKey("settings.audio.sampleRate"), 1, 1e9, 1,
        [](const DraftState& d) { return d.draftSoundFormatSampleRate; },
        [](DraftState& d, double v) { d.draftSoundFormatSampleRate = v; });
    // Also starts at 1, which means no expansion; steps of 0.1 allow factors that are not whole.
    addNumber(
        form, textKey("settings.audio.expansionFactor"), 1, 1000, 0.1,
        [](const DraftState& d) { return d.draftTimeExpansionFactor; },
        [this](DraftState& d, double v) {
            m_preset.editedByHand();
            d.draftTimeExpansionFactor = v;
        });
    // Unlike the summary at the top of this section, this text is computed from the draft, so it
    // has to be refreshed as the draft changes.
    addReadout(form, "calculatedSampleRate",
               [this](const DraftState& d) { return calculatedSampleRateText(d, m_translator); });
}

// Opens with an untitled section. The rows write to two places: fields inside draftSettings, such
// as the FFT size and threshold, and fields directly on the draft, such as the frequency limits
// and contrast. A new row must read and write the same one.
void SettingsDialog::buildSpectrogram() {
    QFormLayout* form = section({});
    addReadout(form, "spectrogramSummary",
               [this](const DraftState&) { return spectrogramSummaryText(m_facts, m_translator); });
    addNumber(
        form, textKey("settings.spectrogram.initialDuration"), 0, 1e9, 1,
        [](const DraftState& d) { return d.draftSpectrogramDefaultDurationMs; },
        [](DraftState& d, double v) { d.draftSpectrogramDefaultDurationMs = v; });
    std::vector<Item> sizes;
    for (int size : fftSizes) {
        sizes.push_back({QString::number(size), size});
    }
    addChoice(
        form, textKey("settings.spectrogram.fftSize"), sizes,
        [](const DraftState& d) { return QVariant(d.draftSettings.fftSize); },
        [](DraftState& d, const QVariant& v) { d.draftSettings.fftSize = v.toInt(); });
    std::vector<Item> overlaps;
    for (int overlap : overlapChoices()) {
        // The choices are whole numbers but the setter reads a double, so the value is stored as
        // one: a choice of 50 gives the label "50 %" and the value 50.0.
        overlaps.push_back({QString::number(overlap) + QStringLiteral(" %"), double(overlap)});
    }
    addChoice(
        form, textKey("settings.spectrogram.overlap"), overlaps,
        [](const DraftState& d) { return QVariant(d.draftSettings.overlap); },
        [](DraftState& d, const QVariant& v) { d.draftSettings.overlap = v.toDouble(); });
    std::vector<Item> windows;
    for (const KeyedLabel& window : kWindowLabels) {
        windows.push_back({m_translator.t(QString::fromLatin1(window.labelKey)), window.value.toString()});
    }
    addChoice(
        form, textKey("settings.spectrogram.window"), windows,
        [](const DraftState& d) { return QVariant(d.draftSettings.windowKind); },
        [](DraftState& d, const QVariant& v) { d.draftSettings.windowKind = v.toString(); });
    // Both frequency ranges depend on the document's sample rate. They are worked out once, while
    // the panel is built, and do not move with the drafts.
    const double rate = m_facts.sampleRate;
    addNumber(
        form, textKey("settings.spectrogram.frequencyMin"), 0, frequencyMinLimit(rate), 1000,
        [](const DraftState& d) { return d.draftFrequencyMin; },
        [](DraftState& d, double v) { d.draftFrequencyMin = v; });
    addNumber(
        form, textKey("settings.spectrogram.frequencyMax"), 1, frequencyMaxLimit(rate), 1000,
        [](const DraftState& d) { return d.draftFrequencyMax; },
        [](DraftState& d, double v) { d.draftFrequencyMax = v; });
    // Captures rate by value because the text is asked for after this function has returned, when
    // the local is gone.
    addReadout(form, "nyquist", [this, rate](const DraftState&) { return nyquistText(rate, m_translator); });
    // With a scale of 1 the slider position is the level itself. The text rounds to a whole
    // number, so -79.6 reads "-80 dB".
    addSlider(
        form, textKey("settings.spectrogram.threshold"), -120, -20, 1,
        [](const DraftState& d) { return d.draftSettings.threshold; },
        [](DraftState& d, double v) { d.draftSettings.threshold = v; },
        [](double v) { return QString::number(std::lround(v)) + QStringLiteral(" dB"); });
    // The range is symmetric, which puts 0 in the middle of the slider.
    addSlider(
        form, textKey("settings.spectrogram.contrast"), -50, 50, 1,
        [](const DraftState& d) { return d.draftSpectrogramContrast; },
        [](DraftState& d, double v) { d.draftSpectrogramContrast = v; },
        [](double v) { return QString::number(std::lround(v)); });
    addPalette(form);
    // Comes last because it starts a new section below this one.
    addChannels();
}

// Builds one titled section, then the shared channel section. Apart from the channels, its rows
// use draft fields of their own, so the initial duration here is independent of the spectrogram's.
void SettingsDialog::buildOscillogram() {
    QFormLayout* form = section(m_translator.t(u"settings.oscillogram.display"));
    addNumber(
        form, textKey("settings.oscillogram.initialDuration"), 0, 1e9, 1,
        [](const DraftState& d) { return d.draftOscillogramDefaultDurationMs; },
        [](DraftState& d, double v) { d.draftOscillogramDefaultDurationMs = v; });
    // Two fixed items, written in place. Only the labels are translated; "fixed" and "auto" are
    // the strings stored in the draft and must stay the same in every language.
    addChoice(
        form, textKey("settings.oscillogram.amplitudeScale"),
        {{m_translator.t(u"settings.oscillogram.scale.fixed"), QStringLiteral("fixed")},
         {m_translator.t(u"settings.oscillogram.scale.auto"), QStringLiteral("auto")}},
        [](const DraftState& d) { return QVariant(d.draftOscillogramAmplitudeScale); },
        [](DraftState& d, const QVariant& v) { d.draftOscillogramAmplitudeScale = v.toString(); });
    addCheck(
        form, textKey("settings.oscillogram.zeroLine"),
        [](const DraftState& d) { return d.draftOscillogramShowZeroLine; },
        [](DraftState& d, bool on) { d.draftOscillogramShowZeroLine = on; });
    addCheck(
        form, textKey("settings.oscillogram.lines"),
        [](const DraftState& d) { return d.draftOscillogramLines; },
        [](DraftState& d, bool on) { d.draftOscillogramLines = on; });
    addChannels();
}

// Offers the same FFT sizes and windows as the spectrogram panel but edits draftPowerSettings, so
// the two analyses can be set differently.
void SettingsDialog::buildPower() {
    QFormLayout* form = section({});
    std::vector<Item> sizes;
    for (int size : fftSizes) {
        sizes.push_back({QString::number(size), size});
    }
    addChoice(
        form, textKey("settings.power.fftSize"), sizes,
        [](const DraftState& d) { return QVariant(d.draftPowerSettings.fftSize); },
        [](DraftState& d, const QVariant& v) { d.draftPowerSettings.fftSize = v.toInt(); });
    // The list is built again here because the labels are translated for each dialog; the values
    // match those of the spectrogram panel.
    std::vector<Item> windows;
    for (const KeyedLabel& window : kWindowLabels) {
        windows.push_back({m_translator.t(QString::fromLatin1(window.labelKey)), window.value.toString()});
    }
    addChoice(
        form, textKey("settings.power.window"), windows,
        [](const DraftState& d) { return QVariant(d.draftPowerSettings.windowKind); },
        [](DraftState& d, const QVariant& v) { d.draftPowerSettings.windowKind = v.toString(); });
    addCheck(
        form, textKey("settings.power.logarithmic"),
        [](const DraftState& d) { return d.draftPowerSettings.logarithmic; },
        [](DraftState& d, bool on) { d.draftPowerSettings.logarithmic = on; });
    addCheck(
        form, textKey("settings.power.continuousUpdate"),
        [](const DraftState& d) { return d.draftPowerSettings.continuousUpdate; },
        [](DraftState& d, bool on) { d.draftPowerSettings.continuousUpdate = on; });
}

} // namespace kolibra
