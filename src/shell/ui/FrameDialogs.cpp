/*
 * Keeps at most one live settings, About and release notes dialog over the window and builds a new
 * one whenever its content or language changes. The settings dialog follows the settings model:
 * opening and closing go through the model, and followSettingsPanel then creates or dismisses the
 * dialog to match its state. About and release notes are opened directly and go away on their own
 * dismissed signal. The dialogs are held by QPointer, so one deleted together with the window
 * reads as null here.
 */
#include "shell/ui/FrameDialogs.h"

#include "host/AppIcon.h"
#include "host/ProgramVersion.h"
#include "shell/ActionDispatcher.h"
#include "shell/ReleaseNotes.h"
#include "shell/SettingsModel.h"
#include "shell/Translator.h"
#include "shell/ui/AboutDialog.h"
#include "shell/ui/ReleaseNotesDialog.h"
#include "shell/ui/SettingsDialog.h"
#include "shell/ui/UpdateBadge.h"

#include <QWidget>

namespace kolibra {
namespace {

// Hidden at once, deleted once the event loop is back: the dialog may be the sender of the signal
// that closes it.
template <typename Dialog> void dismiss(QPointer<Dialog>& dialog) {
    // Null means nothing is open, so callers need not check first. The pointer is cleared at once,
    // which lets a replacement be stored while the old dialog still waits for its deletion.
    if (dialog) {
        dialog->hide();
        dialog->deleteLater();
        dialog = nullptr;
    }
}

} // namespace

// The badge is given m_updates and m_links, so both must stay declared before m_badge in the
// class: members are initialised in declaration order.
FrameDialogs::FrameDialogs(QWidget& window, SettingsModel& settings, ProgramServices& services,
                           const Translator& translator, std::function<DocumentFacts()> documentFacts,
                           std::vector<PalettePreview> palettes, ProgramAddresses addresses)
    : QObject(&window), m_window(window), m_settings(settings), m_translator(translator),
      m_documentFacts(std::move(documentFacts)), m_palettes(std::move(palettes)), m_updates(services),
      m_links(services, std::move(addresses)),
      m_badge(new UpdateBadge(m_updates, m_links, translator, &window)) {
    // Any change of the model may open, switch or close the settings dialog, whoever caused it.
    connect(&m_settings, &SettingsModel::changed, this, &FrameDialogs::followSettingsPanel);
    connect(&m_links, &ExternalLinks::failed, this, &FrameDialogs::errorShown);
}

UpdateBadge* FrameDialogs::updateBadge() const {
    return m_badge;
}

SettingsDialog* FrameDialogs::settingsDialog() const {
    return m_settingsDialog;
}

AboutDialog* FrameDialogs::aboutDialog() const {
    return m_about;
}

ReleaseNotesDialog* FrameDialogs::releaseNotesDialog() const {
    return m_notes;
}

// The bound functions capture this object, so the dispatcher must not run them once it is
// destroyed.
void FrameDialogs::bindOperations(ActionDispatcher& dispatcher) {
    using enum ActionId;
    dispatcher.bind(SettingsGeneral, [this] { openSettings(SettingsPanel::General); });
    dispatcher.bind(SettingsSpectrogram, [this] { openSettings(SettingsPanel::Spectrogram); });
    dispatcher.bind(SettingsOscillogram, [this] { openSettings(SettingsPanel::Oscillogram); });
    dispatcher.bind(SettingsPower, [this] { openSettings(SettingsPanel::Power); });
    dispatcher.bind(PresetTimeExpansion,
                    [this] { m_settings.applyAudioInterpretationPreset(u"time-expansion"); });
    dispatcher.bind(PresetAudible, [this] { m_settings.applyAudioInterpretationPreset(u"audible"); });
    dispatcher.bind(LanguageFrench, [this] { m_settings.setLanguagePreference(Language::Fr); });
    dispatcher.bind(LanguageEnglish, [this] { m_settings.setLanguagePreference(Language::En); });
    dispatcher.bind(Version, [this] { openAbout(); });
    dispatcher.bind(PublisherWebsite, [this] { m_links.openWebsite(); });
    dispatcher.bind(Support, [this] { m_links.openSupport(); });
}

void FrameDialogs::openSettings(SettingsPanel panel) {
    // The facts are read once per opening and kept in a member, so a dialog rebuilt for a new
    // language shows the same ones.
    m_facts = m_documentFacts();
    m_preset.reset();
    // A dialog already open on the same panel is drawn anew too: the drafts start over.
    dismiss(m_settingsDialog);
    m_settings.openSettings(panel, m_facts.viewBand, m_facts.sampleRate);
    // Covers the case where the model reports no change. If it did, the dialog already shows this
    // panel and the call does nothing.
    followSettingsPanel();
}

void FrameDialogs::followSettingsPanel() {
    const std::optional<SettingsPanel> panel = m_settings.state().settingsPanel;
    if (!panel) {
        dismiss(m_settingsDialog);
        return;
    }
    // A change that leaves the panel as it was keeps the dialog, so settings altered while it is
    // open do not tear it down.
    if (!m_settingsDialog || m_settingsDialog->panel() != *panel) {
        showSettingsDialog(*panel);
    }
}

void FrameDialogs::showSettingsDialog(SettingsPanel panel) {
    dismiss(m_settingsDialog);
    auto* dialog =
        new SettingsDialog(m_settings, panel, m_facts, m_palettes, m_preset, m_translator, &m_window);
    dialog->setDarkTheme(m_dark);
    connect(dialog, &SettingsDialog::cancelRequested, this, &FrameDialogs::closeSettings);
    connect(dialog, &SettingsDialog::applyRequested, this, &FrameDialogs::applySettings);
    m_settingsDialog = dialog;
    dialog->show();
    dialog->raise();
}

void FrameDialogs::closeSettings() {
    // Read afresh rather than taken from m_facts, since the document may have changed while the
    // dialog was open.
    const DocumentFacts now = m_documentFacts();
    m_settings.closeSettings(now.viewBand, now.sampleRate);
}

void FrameDialogs::applySettings(bool saveAsDefault) {
    // Nothing is closed here: the dialog goes only when the model's state no longer names a panel.
    m_settings.applySettings(saveAsDefault, m_documentFacts().sampleRate);
}

void FrameDialogs::openAbout() {
    // Done here and not in showAbout, so that a rebuild for a new language keeps the state of the
    // update check.
    m_updates.resetAbout();
    showAbout();
}

void FrameDialogs::showAbout() {
    dismiss(m_about);
    const QIcon windowIcon = m_window.windowIcon();
    // Comes before the embedded icon is looked up, which serves when the window has no icon of its
    // own.
    initHostResources();
    const QIcon icon = windowIcon.isNull() ? QIcon(QString(kAppIconResource)) : windowIcon;
    auto* about = new AboutDialog(m_updates, programVersion(), icon, m_translator, &m_window);
    about->setDarkTheme(m_dark);
    connect(about, &AboutDialog::releaseNotesRequested, this, &FrameDialogs::openReleaseNotes);
    connect(about, &AboutDialog::downloadRequested, &m_links, &ExternalLinks::openUpdateDownload);
    // The dialog only announces that it wants to go; hiding and deleting it is done here.
    connect(about, &OverlayDialog::dismissed, this, [this] { dismiss(m_about); });
    m_about = about;
    about->show();
    about->raise();
}

void FrameDialogs::openReleaseNotes() {
    showReleaseNotes();
}

void FrameDialogs::showReleaseNotes() {
    dismiss(m_notes);
    auto* notes = new ReleaseNotesDialog(embeddedReleaseNotes(), m_translator, &m_window);
    notes->setDarkTheme(m_dark);
    connect(notes, &OverlayDialog::dismissed, this, [this] { dismiss(m_notes); });
    m_notes = notes;
    notes->show();
    notes->raise();
}

void FrameDialogs::setDarkTheme(bool dark) {
    m_dark = dark;
    // A closed dialog is a null pointer, stays null through the cast and is skipped. Dialogs
    // opened later take the theme from m_dark.
    for (OverlayDialog* dialog :
         {static_cast<OverlayDialog*>(m_settingsDialog.data()), static_cast<OverlayDialog*>(m_about.data()),
          static_cast<OverlayDialog*>(m_notes.data())}) {
        if (dialog) {
            dialog->setDarkTheme(dark);
        }
    }
}

void FrameDialogs::retranslate() {
    // Open dialogs hold no state of their own (drafts live in the settings model, the update check in
    // its status), so they are built again in the new language, in the order they were stacked.
    if (m_settingsDialog) {
        // The panel is read from the old dialog before showSettingsDialog dismisses it.
        showSettingsDialog(m_settingsDialog->panel());
    }
    if (m_about) {
        showAbout();
    }
    if (m_notes) {
        showReleaseNotes();
    }
    // Whoever places the badge becomes its parent and may delete it first, hence the check.
    if (m_badge) {
        m_badge->refresh();
    }
}

} // namespace kolibra
