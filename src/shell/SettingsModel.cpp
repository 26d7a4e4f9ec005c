/*
 * Holds the applied settings and the dialog's drafts, and announces changes by signal. Draft edits
 * reach the applied values only through applySettings, which commits them together; the direct
 * setters bypass the drafts and end in setApplied, which stays silent when nothing differs. The
 * store is loaded once at construction and written only by a commit saved as default and by the
 * language choice. State is updated before the signals go out, so a directly connected slot reads
 * the new values.
 */
#include "shell/SettingsModel.h"

#include "shell/KvStore.h"
#include "shell/SettingsLoader.h"
#include "shell/SettingsRules.h"
#include "shell/StorageKeys.h"

namespace kolibra {

// The store is kept by reference and must outlive the model.
SettingsModel::SettingsModel(KvStore& store, QObject* parent) : QObject(parent), m_store(store) {
    const LoadedSettings loaded = loadSettings(store);
    m_state.applied = loaded.settings;
    m_initialFrequencyBounds = loaded.frequencyBounds;
    // The rate of 0 is only a starting value: openSettings builds the drafts again with the
    // document's rate.
    m_state.draft = draftsFrom(m_state.applied, m_initialFrequencyBounds, 0);
}

void SettingsModel::openSettings(SettingsPanel panel, FrequencyBand viewBand, double documentSampleRate) {
    m_state.draft = draftsFrom(m_state.applied, viewBand, documentSampleRate);
    m_state.settingsPanel = panel;
    emit changed();
}

void SettingsModel::closeSettings(FrequencyBand viewBand, double documentSampleRate) {
    // Rebuilding the drafts discards edits that were not applied.
    m_state.draft = draftsFrom(m_state.applied, viewBand, documentSampleRate);
    m_state.settingsPanel.reset();
    emit changed();
}

void SettingsModel::setDraft(const DraftState& draft) {
    m_state.draft = draft;
    emit changed();
}

void SettingsModel::applySettings(bool saveAsDefault, double documentSampleRate) {
    const SettingsCommit commit = commitDrafts(m_state.applied, m_state.draft, documentSampleRate);
    // The old theme is copied before the commit replaces it, since themeChanged is sent only on a
    // difference.
    const QString previousTheme = m_state.applied.theme;
    m_state.applied = commit.applied;
    // Without saving, nothing is stored and the panel stays open.
    if (saveAsDefault) {
        m_store.saveSettings(defaultSettingsEntries(commit));
        m_state.settingsPanel.reset();
    }
    emit frequencyBandApplied(commit.frequencyBand);
    emit languageChanged(m_state.applied.language);
    if (m_state.applied.theme != previousTheme) {
        emit themeChanged(m_state.applied.theme);
    }
    emit changed();
}

void SettingsModel::setLanguagePreference(Language language) {
    m_state.applied.language = language;
    // The dialog has no language control, so its draft only mirrors the applied language; kept in step
    // here, a commit from a dialog opened before the choice does not switch the language back.
    m_state.draft.draftLanguage = language;
    m_store.saveSettings({{storageKey::language, languageCode(language)}});
    emit languageChanged(language);
    emit changed();
}

void SettingsModel::applyAudioInterpretationPreset(QStringView value) {
    // The edit is made on a copy so that setApplied can compare it with the current values.
    AppliedSettings applied = m_state.applied;
    std::tie(applied.autoDetectTimeExpansion, applied.timeExpansionFactor) =
        audioInterpretationPresetValues(value);
    setApplied(applied);
}

void SettingsModel::setThreshold(double threshold) {
    AppliedSettings applied = m_state.applied;
    applied.spectral.threshold = threshold;
    setApplied(applied);
}

void SettingsModel::setSpectrogramContrast(double contrast) {
    AppliedSettings applied = m_state.applied;
    applied.spectrogramContrast = contrast;
    setApplied(applied);
}

void SettingsModel::setShowLeftChannel(bool show) {
    AppliedSettings applied = m_state.applied;
    applied.showLeftChannel = show;
    setApplied(applied);
}

void SettingsModel::setShowRightChannel(bool show) {
    AppliedSettings applied = m_state.applied;
    applied.showRightChannel = show;
    setApplied(applied);
}

void SettingsModel::setAudioInterpretation(double soundFormatSampleRate, double timeExpansionFactor) {
    AppliedSettings applied = m_state.applied;
    applied.soundFormatSampleRate = soundFormatSampleRate;
    applied.timeExpansionFactor = timeExpansionFactor;
    // Both values go in together, so listeners get one signal and never see a new rate with an old
    // factor.
    setApplied(applied);
}

void SettingsModel::setApplied(const AppliedSettings& applied) {
    // A control that writes back the value it already shows ends here, without another signal.
    if (applied == m_state.applied) {
        return;
    }
    m_state.applied = applied;
    emit changed();
}

} // namespace kolibra
