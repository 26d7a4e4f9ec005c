#pragma once

#include "shell/ExternalLinks.h"
#include "shell/PalettePreview.h"
#include "shell/Settings.h"
#include "shell/SettingsForm.h"
#include "shell/UpdateStatus.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

class QWidget;

namespace kolibra {

class AboutDialog;
class ActionDispatcher;
class ProgramServices;
class ReleaseNotesDialog;
class SettingsDialog;
class SettingsModel;
class Translator;
class UpdateBadge;

/**
 * The window's own dialogs and links: the settings dialog, which shows whenever the settings model has
 * an open panel, the About and release notes dialogs, the update check and its badge, and the
 * publisher's pages. Dialogs are drawn over the window; a language or theme change redraws the open ones.
 */
class FrameDialogs : public QObject {
    Q_OBJECT

public:
    FrameDialogs(QWidget& window, SettingsModel& settings, ProgramServices& services,
                 const Translator& translator, std::function<DocumentFacts()> documentFacts,
                 std::vector<PalettePreview> palettes,
                 ProgramAddresses addresses = ProgramAddresses::fromEnvironment());

    /** Binds the Settings menu's panels, presets and languages and the About menu's dialog and links. */
    void bindOperations(ActionDispatcher& dispatcher);

    void openSettings(SettingsPanel panel);
    void openAbout();
    void openReleaseNotes();

    /** Restyles the open dialogs. */
    void setDarkTheme(bool dark);
    /** Draws the open dialogs and the badge again in the translator's language. */
    void retranslate();

    UpdateStatus& updates() { return m_updates; }
    ExternalLinks& links() { return m_links; }
    /** The badge for the file information bar; whoever places it becomes its parent. */
    UpdateBadge* updateBadge() const;
    SettingsDialog* settingsDialog() const;
    AboutDialog* aboutDialog() const;
    ReleaseNotesDialog* releaseNotesDialog() const;

signals:
    /** A message for the status notice, by localisation key. */
    void errorShown(const QString& key);

private:
    void followSettingsPanel();
    void showSettingsDialog(SettingsPanel panel);
    void closeSettings();
    void applySettings(bool saveAsDefault);
    void showAbout();
    void showReleaseNotes();

    QWidget& m_window;
    SettingsModel& m_settings;
    const Translator& m_translator;
    std::function<DocumentFacts()> m_documentFacts;
    std::vector<PalettePreview> m_palettes;
    UpdateStatus m_updates;
    ExternalLinks m_links;
    AudioPresetChoice m_preset;
    DocumentFacts m_facts;
    bool m_dark = false;
    QPointer<SettingsDialog> m_settingsDialog;
    QPointer<AboutDialog> m_about;
    QPointer<ReleaseNotesDialog> m_notes;
    QPointer<UpdateBadge> m_badge;
};

} // namespace kolibra
