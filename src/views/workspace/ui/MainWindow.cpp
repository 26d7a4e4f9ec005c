#include "views/workspace/ui/MainWindow.h"

#include "audio/FutureSupport.h"
#include "audio/OpeningRules.h"
#include "shell/SettingsModel.h"
#include "shell/SettingsRules.h"
#include "shell/ui/ColorSchemeWatcher.h"
#include "shell/ui/FilePropertiesPanel.h"
#include "shell/ui/ShortcutListDialog.h"
#include "shell/ui/StatusNotice.h"
#include "shell/ui/WelcomeScreen.h"
#include "views/workspace/ui/GuardPrompts.h"
#include "views/workspace/ui/WorkspaceView.h"

#include <QCloseEvent>

namespace kolibra {

MainWindow::MainWindow(SettingsModel& settings, AudioFileAccess& files, QWidget* parent)
    : MainWindowFrame(parent), m_translator(settings.applied().language),
      m_colorScheme(new ColorSchemeWatcher(this)), m_workspace(settings, files, this),
      m_actions([this] { return m_workspace.derivedState(); }, this),
      m_workspaceView(new WorkspaceView(m_workspace, m_actions, m_translator)),
      m_prompts(new GuardPrompts(m_workspace.files().guard(), m_translator, this)) {
    setWorkspace(m_workspaceView);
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
        showNotice();
        emit busyChanged(busy);
    });
    connect(&m_workspace.files().saver(), &SequenceSaver::progressChanged, this, &MainWindow::showNotice);
    connect(&m_workspace.files(), &SequenceFiles::quitRequested, this, [this] {
        m_quitting = true;
        close();
    });
    connect(&m_workspace.loader(), &SequenceLoader::opened, this, [this](const QString& path) {
        if (path == std::exchange(m_raiseWhenOpened, QString())) {
            raise();
            activateWindow();
        }
    });
    connect(&settings, &SettingsModel::changed, this, &MainWindow::applyTheme);
    connect(m_colorScheme, &ColorSchemeWatcher::prefersDarkChanged, this, &MainWindow::applyTheme);
    applyTheme();
    showSequenceState();
}

void MainWindow::bindWindowOperations() {
    m_actions.bind(ActionId::Quit, [this] { m_workspace.files().guard().requestQuit(); });
    m_actions.bind(ActionId::FileProperties, [this] { openFileProperties(); });
    m_actions.bind(ActionId::ShortcutList,
                   [this] { new ShortcutListDialog(this, m_translator.language(), m_dark); });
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
        m_raiseWhenOpened = firstWavPath(paths).value_or(QString());
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (m_quitting) {
        event->accept();
        return;
    }
    event->ignore();
    m_workspace.files().guard().requestWindowClose();
}

void MainWindow::openFileProperties() {
    whenSettled(
        m_workspace.files().fileProperties(m_translator), this,
        [this](const std::optional<FilePropertiesInput>& input) {
            if (input) {
                new FilePropertiesPanel(
                    *input, m_translator,
                    m_dark ? FilePropertiesPanel::Theme::Dark : FilePropertiesPanel::Theme::Light, this);
            }
        },
        [](std::exception_ptr) {});
}

void MainWindow::showNotice() {
    if (const std::optional<double> progress = m_workspace.files().saver().shownProgress()) {
        statusNotice().setLoading(
            true, m_translator.t(u"status.savingWav", {{"percent", int(std::floor(*progress * 100))}}));
        return;
    }
    statusNotice().setLoading(m_workspace.isBusy(), m_translator.t(u"status.loadingWav"));
}

void MainWindow::applyTheme() {
    m_dark = isDarkTheme(m_workspace.settings().applied().theme, m_colorScheme->prefersDark());
    MainWindowFrame::applyTheme(m_dark);
    m_workspaceView->setDarkTheme(m_dark);
    m_prompts->applyTheme(m_dark);
}

void MainWindow::showSequenceState() {
    showWorkspace(m_workspace.hasSequence());
    m_actions.refresh();
}

} // namespace kolibra
