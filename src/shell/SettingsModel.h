#pragma once

#include "shell/Settings.h"

#include <QObject>

namespace kolibra {

class KvStore;

/**
 * The settings of the main window: the applied values every view reads, the drafts of the settings
 * dialog and the open panel. Changed only through its actions; `changed` follows each of them.
 */
class SettingsModel : public QObject {
    Q_OBJECT

public:
    /** Loads the applied settings from the store (see loadSettings). */
    explicit SettingsModel(KvStore& store, QObject* parent = nullptr);

    const SettingsState& state() const { return m_state; }
    const AppliedSettings& applied() const { return m_state.applied; }
    const DraftState& draft() const { return m_state.draft; }
    /** The stored frequency bounds that seed the view at start-up. */
    FrequencyBand initialFrequencyBounds() const { return m_initialFrequencyBounds; }

    /** Fresh drafts from the applied values and the view's band, then the dialog opens on `panel`. */
    void openSettings(SettingsPanel panel, FrequencyBand viewBand, double documentSampleRate);
    /** Fresh drafts, and the dialog closes. */
    void closeSettings(FrequencyBand viewBand, double documentSampleRate);
    /** The dialog's controls edit the drafts only. */
    void setDraft(const DraftState& draft);
    /**
     * Commits the drafts ("Apply to session" when false); "Save as default" also stores them and
     * closes the dialog. Emits frequencyBandApplied with the clamped band and languageChanged.
     */
    void applySettings(bool saveAsDefault, double documentSampleRate);
    /** The Language submenu: applied and stored at once. */
    void setLanguagePreference(Language language);
    /** "time-expansion" or "audible" (anything else gives no auto-detection and factor 1); not stored. */
    void applyAudioInterpretationPreset(QStringView value);

    // Direct setters of the toolbar, the graph menus and file opening; none writes the store.
    void setThreshold(double threshold);
    void setSpectrogramContrast(double contrast);
    void setShowLeftChannel(bool show);
    void setShowRightChannel(bool show);
    void setAudioInterpretation(double soundFormatSampleRate, double timeExpansionFactor);

signals:
    void changed();
    /** To broadcast as "language-changed"; sent on every commit, changed or not. */
    void languageChanged(kolibra::Language language);
    /** To broadcast as "theme-changed"; sent when the applied theme changes. */
    void themeChanged(const QString& theme);
    /** The view's frequency bounds after a commit. */
    void frequencyBandApplied(kolibra::FrequencyBand band);

private:
    void setApplied(const AppliedSettings& applied);

    KvStore& m_store;
    SettingsState m_state;
    FrequencyBand m_initialFrequencyBounds;
};

} // namespace kolibra
