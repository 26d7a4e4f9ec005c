#include "views/workspace/ui/MainWindow.h"

#include "shell/SettingsModel.h"
#include "shell/SettingsRules.h"
#include "shell/ui/ActionToolbar.h"
#include "shell/ui/ColorSchemeWatcher.h"
#include "shell/ui/FrameDialogs.h"
#include "shell/ui/InterfaceFont.h"
#include "shell/ui/ShortcutListDialog.h"
#include "shell/ui/StatusNotice.h"
#include "shell/ui/UpdateBadge.h"
#include "shell/ui/WelcomeScreen.h"
#include "views/render/PalettePreviews.h"
#include "views/workspace/ui/WorkspaceView.h"

namespace kolibra {

MainWindow::MainWindow(SettingsModel& settings, AudioFileAccess& files, ProgramServices& services,
                       QWidget* parent)
    : MainWindowFrame(parent), m_translator(settings.applied().language),
      m_colorScheme(new ColorSchemeWatcher(this)), m_workspace(settings, files, this),
      m_actions([this] { return m_workspace.derivedState(); }, this),
      m_workspaceView(new WorkspaceView(m_workspace, m_actions, m_translator)),
      m_dialogs(new FrameDialogs(
          *this, settings, services, m_translator, [this] { return m_workspace.documentFacts(); },
          palettePreviews())) {
    setWorkspace(m_workspaceView);
    m_workspaceView->addToFileInfoBar(m_dialogs->updateBadge());
    m_workspace.bindOperations(m_actions);
    bindWindowOperations();
    installActions(m_actions, m_translator.language());

    welcomeScreen().retranslate(m_translator);
    welcomeScreen().setExampleAvailable(false);
    connect(&welcomeScreen(), &WelcomeScreen::openFileRequested, this, &MainWindow::chooseFile);
    connect(&welcomeScreen(), &WelcomeScreen::openExampleRequested, this,
            [this] { openFile(m_examplePath); });
    connect(this, &MainWindowFrame::filesDropped, this,
            [this](const QStringList& paths) { openDroppedPaths(paths); });

    connect(&m_workspace, &Workspace::changed, this, &MainWindow::showSequenceState);
    connect(&m_workspace.view(), &ViewState::selectionChanged, &m_actions, &ActionDispatcher::refresh);
    connect(&m_workspace.view(), &ViewState::interactionChanged, &m_actions, &ActionDispatcher::refresh);
    connect(&m_workspace.view(), &ViewState::viewportChanged, &m_actions, &ActionDispatcher::refresh);
    connect(&m_workspace, &Workspace::errorShown, this, [this](const QString& key) {
        statusNotice().setError(key.isEmpty() ? QString() : m_translator.t(key));
    });
    connect(&m_workspace, &Workspace::busyChanged, this, [this](bool busy) {
        statusNotice().setLoading(busy, m_translator.t(u"status.loadingWav"));
        emit busyChanged(busy);
    });
    connect(m_dialogs, &FrameDialogs::errorShown, this,
            [this](const QString& key) { statusNotice().setError(m_translator.t(key)); });
    connect(&settings, &SettingsModel::languageChanged, this, &MainWindow::applyLanguage);
    connect(&settings, &SettingsModel::changed, this, &MainWindow::applyTheme);
    connect(m_colorScheme, &ColorSchemeWatcher::prefersDarkChanged, this, &MainWindow::applyTheme);
    applyTheme();
    showSequenceState();
    m_dialogs->updates().checkAtStartup();
}

void MainWindow::bindWindowOperations() {
    m_actions.bind(ActionId::Quit, [this] { close(); });
    m_actions.bind(ActionId::ShortcutList,
                   [this] { new ShortcutListDialog(this, m_translator.language(), m_dark); });
    m_dialogs->bindOperations(m_actions);
}

GraphArea& MainWindow::graphArea() {
    return m_workspaceView->graphArea();
}

void MainWindow::setExampleRecording(const QString& path) {
    m_examplePath = path;
    welcomeScreen().setExampleAvailable(!path.isEmpty());
}

void MainWindow::openDroppedPaths(const QStringList& paths) {
    if (m_workspace.openDroppedPaths(paths)) {
        raise();
        activateWindow();
    }
}

void MainWindow::applyTheme() {
    const bool dark = isDarkTheme(m_workspace.settings().applied().theme, m_colorScheme->prefersDark());
    const bool dyslexic = m_workspace.settings().applied().dyslexicMode;
    // Restyling the whole window is costly: only when the look changed, not on every settings change.
    if (m_look == std::pair(dark, dyslexic)) {
        return;
    }
    m_look = {dark, dyslexic};
    m_dark = dark;
    applyInterfaceFont(dyslexic);
    MainWindowFrame::applyTheme(dark);
    setStyleSheet(styleSheet() + interfaceFontStyleRule(dyslexic));
    m_workspaceView->setDarkTheme(dark);
    m_dialogs->setDarkTheme(dark);
}

void MainWindow::applyLanguage(Language language) {
    if (language == m_translator.language()) {
        return;
    }
    m_translator.setLanguage(language);
    installActions(m_actions, language);
    welcomeScreen().retranslate(m_translator);
    m_workspaceView->toolbar().setLanguage(language);
    m_dialogs->retranslate();
    m_workspaceView->scheduleRefresh();
    statusNotice().setLoading(isBusy(), m_translator.t(u"status.loadingWav"));
}

void MainWindow::showSequenceState() {
    showWorkspace(m_workspace.hasSequence());
    m_actions.refresh();
}

} // namespace kolibra
