#pragma once

#include "host/KvStoreBackend.h"
#include "shell/Settings.h"

#include <QStringView>
#include <array>

namespace kolibra {

/** A row of the audio interpretation presets. */
struct AudioInterpretationPreset {
    QStringView value;    // "time-expansion" or "audible"
    const char* labelKey; // text key of its label
    bool autoDetectTimeExpansion;
    double timeExpansionFactor;
};

extern const std::array<AudioInterpretationPreset, 2> audioInterpretationPresets;

/** The (auto-detect, factor) pair of a preset; an unknown value gives (false, 1). */
std::pair<bool, double> audioInterpretationPresetValues(QStringView value);

/** The preset named by a pair: "time-expansion", "audible", or "custom" for any other pair. */
QString matchingAudioInterpretationPreset(bool autoDetectTimeExpansion, double timeExpansionFactor);

/**
 * Clamps a band to [0, sampleRate / 2] keeping it at least 1 Hz wide (or as wide as the range
 * allows); a maximum of 0 or less means up to half the sample rate. Sample rate 0 gives (0, 0).
 */
FrequencyBand clampBand(FrequencyBand band, double sampleRate);

/**
 * Fresh drafts from the applied values; the frequency drafts take the view's band, with a maximum of
 * 0 read as half the document sample rate.
 */
DraftState draftsFrom(const AppliedSettings& applied, FrequencyBand viewBand, double documentSampleRate);

/** The applied settings after committing the drafts, and the clamped band for the view. */
struct SettingsCommit {
    AppliedSettings applied;
    FrequencyBand frequencyBand;
};

SettingsCommit commitDrafts(const AppliedSettings& applied, const DraftState& draft,
                            double documentSampleRate);

/** Whether a theme shows the dark style: "dark", or "auto" while the system prefers dark. */
bool isDarkTheme(QStringView theme, bool systemPrefersDark);

/** The store entries written by "Save as default" for a commit. */
KvEntries defaultSettingsEntries(const SettingsCommit& commit);

} // namespace kolibra
