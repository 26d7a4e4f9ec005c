#pragma once

#include "shell/Language.h"

#include <QString>
#include <optional>

namespace kolibra {

/** The spectral parameters of the spectrogram, handled and stored as one bundle. */
struct SpectralSettings {
    int fftSize = 512;
    QString windowKind = QStringLiteral("hann");
    double overlap = 0;      // percent
    double threshold = -120; // dB

    bool operator==(const SpectralSettings&) const = default;
};

/** The parameters of the power spectrum window. */
struct PowerSettings {
    int fftSize = 512;
    QString windowKind = QStringLiteral("hann");
    bool logarithmic = true;      // dB scale
    bool continuousUpdate = true; // recompute when the selection changes

    bool operator==(const PowerSettings&) const = default;
};

/** The settings every view reads (`appliedSettings`). */
struct AppliedSettings {
    SpectralSettings spectral;
    QString spectrogramPalette = QStringLiteral("prism");
    double spectrogramContrast = 0;
    double spectrogramDefaultDurationMs = 0; // 0 = whole sequence
    double oscillogramDefaultDurationMs = 0; // 0 = whole sequence
    QString oscillogramAmplitudeScale = QStringLiteral("fixed");
    bool oscillogramLines = false;
    bool oscillogramShowZeroLine = true;
    bool showLeftChannel = true;
    bool showRightChannel = true;
    bool autoDetectTimeExpansion = true;
    bool applyTimeExpansionToPlayback = false;
    double soundFormatSampleRate = 38400; // Hz
    double timeExpansionFactor = 10;
    PowerSettings powerSettings;
    bool showVerticalGrid = false;
    bool showHorizontalGrid = false;
    double gridTimeStep = 1;          // seconds
    double gridFrequencyStep = 25000; // Hz
    QString gridColor = QStringLiteral("#8ea2b0");
    double gridOpacity = 0.25;
    QString theme = QStringLiteral("auto");
    Language language = defaultLanguage;
    bool dyslexicMode = false;

    bool operator==(const AppliedSettings&) const = default;
};

/** The copy the settings dialog edits (`draftState`); refreshed from the applied values on each opening. */
struct DraftState {
    SpectralSettings draftSettings;
    double draftFrequencyMin = 0;
    double draftFrequencyMax = 0;
    QString draftSpectrogramPalette = QStringLiteral("prism");
    double draftSpectrogramContrast = 0;
    double draftSpectrogramDefaultDurationMs = 0;
    double draftOscillogramDefaultDurationMs = 0;
    QString draftOscillogramAmplitudeScale = QStringLiteral("fixed");
    bool draftOscillogramLines = false;
    bool draftOscillogramShowZeroLine = true;
    bool draftShowLeftChannel = true;
    bool draftShowRightChannel = true;
    bool draftAutoDetectTimeExpansion = true;
    bool draftApplyTimeExpansionToPlayback = false;
    double draftSoundFormatSampleRate = 38400;
    double draftTimeExpansionFactor = 10;
    PowerSettings draftPowerSettings;
    bool draftShowVerticalGrid = false;
    bool draftShowHorizontalGrid = false;
    double draftGridTimeStep = 1;
    double draftGridFrequencyStep = 25000;
    QString draftGridColor = QStringLiteral("#8ea2b0");
    double draftGridOpacity = 0.25;
    QString draftTheme = QStringLiteral("auto");
    Language draftLanguage = defaultLanguage;
    bool draftDyslexicMode = false;

    bool operator==(const DraftState&) const = default;
};

/** The panels of the settings dialog. */
enum class SettingsPanel { General, Spectrogram, Oscillogram, Power };

/** "general", "spectrogram", "oscillogram" or "power". */
QString settingsPanelName(SettingsPanel panel);
std::optional<SettingsPanel> parseSettingsPanel(QStringView name);

/** A frequency band in Hz. */
struct FrequencyBand {
    double min = 0;
    double max = 0;

    bool operator==(const FrequencyBand&) const = default;
};

/** The whole settings state of the main window. */
struct SettingsState {
    AppliedSettings applied;
    DraftState draft;
    std::optional<SettingsPanel> settingsPanel; // absent while the dialog is closed

    bool operator==(const SettingsState&) const = default;
};

} // namespace kolibra
