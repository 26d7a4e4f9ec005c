#include "views/workspace/ui/MainWindow.h"

#include "audio/ui/EditDialog.h"
#include "shell/CrossWindowEvents.h"
#include "shell/EventBus.h"
#include "shell/SettingsModel.h"
#include "shell/SettingsRules.h"
#include "shell/ui/ColorSchemeWatcher.h"
#include "shell/ui/DocumentationWindow.h"
#include "shell/ui/ShortcutListDialog.h"
#include "shell/ui/StatusNotice.h"
#include "shell/ui/WelcomeScreen.h"
#include "shell/ui/WindowRegistry.h"
#include "views/power/ui/PowerWindowOpener.h"
#include "views/workspace/ui/WorkspaceView.h"

namespace kolibra {

MainWindow::MainWindow(SettingsModel& settings, AudioFileAccess& files, QWidget* parent)
    : MainWindowFrame(parent), m_translator(settings.applied().language),
      m_colorScheme(new ColorSchemeWatcher(this)), m_workspace(settings, files, this),
      m_actions([this] { return m_workspace.derivedState(); }, this),
      m_workspaceView(new WorkspaceView(m_workspace, m_actions, m_translator)) {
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
        statusNotice().setLoading(busy, m_translator.t(u"status.loadingWav"));
        emit busyChanged(busy);
    });
    connect(&m_workspace.editing(), &AudioEditor::stateChanged, this, &MainWindow::showEditDialog);
    connect(&settings, &SettingsModel::changed, this, &MainWindow::applyTheme);
    connect(m_colorScheme, &ColorSchemeWatcher::prefersDarkChanged, this, &MainWindow::applyTheme);
    applyTheme();
    showSequenceState();
}

void MainWindow::bindWindowOperations() {
    m_actions.bind(ActionId::Quit, [this] { close(); });
    m_actions.bind(ActionId::ShortcutList,
                   [this] { new ShortcutListDialog(this, m_translator.language(), m_dark); });
}

MainWindow::~MainWindow() = default;

void MainWindow::connectWindows(EventBus& bus, KvStore& store) {
    m_windows = new WindowRegistry(this);
    m_windows->addMain(this);
    m_powerWindow = std::make_unique<PowerWindowOpener>(*m_windows, bus, store);
    m_workspace.attachPowerSpectrum(bus, store, *m_powerWindow, m_actions);
    m_actions.bind(ActionId::Documentation, [this, &bus, &store] {
        const AppliedSettings& s = m_workspace.settings().applied();
        const QString& label = windowSpec(WindowKind::Documentation).label;
        if (m_windows->bringToFront(label)) {
            bus.emitEvent(event::themeChanged, event::themePayload(s.theme));
            return;
        }
        const WindowArguments arguments =
            parseWindowUrl(windowUrl({WindowKind::Documentation, s.language, s.theme, std::nullopt}));
        m_windows->create(WindowKind::Documentation, s.language, [&](QWidget* parent) {
            return new DocumentationWindow(arguments, bus, store, parent);
        });
    });
    SettingsModel& settings = m_workspace.settings();
    connect(&settings, &SettingsModel::languageChanged, &bus, [&bus](Language language) {
        bus.emitEvent(event::languageChanged, event::languagePayload(language));
    });
    connect(&settings, &SettingsModel::themeChanged, &bus,
            [&bus](const QString& theme) { bus.emitEvent(event::themeChanged, event::themePayload(theme)); });
    bus.emitEvent(event::themeChanged, event::themePayload(settings.applied().theme));
    installActions(m_actions, m_translator.language());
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

bool MainWindow::darkTheme() const {
    return isDarkTheme(m_workspace.settings().applied().theme, m_colorScheme->prefersDark());
}

void MainWindow::applyTheme() {
    m_dark = isDarkTheme(m_workspace.settings().applied().theme, m_colorScheme->prefersDark());
    MainWindowFrame::applyTheme(m_dark);
    m_workspaceView->setDarkTheme(m_dark);
}

void MainWindow::showSequenceState() {
    showWorkspace(m_workspace.hasSequence());
    m_actions.refresh();
}

} // namespace kolibra

namespace kolibra {

void MainWindow::showEditDialog() {
    const std::optional<EditPopup> popup = m_workspace.editing().state().editPopup;
    // A dialog that is closing hides at once and goes later; a new one does not wait for it.
    if (!popup || (m_editDialog && m_editDialog->isVisible() && m_editDialog->kind() == *popup)) {
        return;
    }
    m_editDialog =
        new EditDialog(m_workspace.editing(), *popup, m_translator, m_workspace.document().state().sampleRate,
                       darkTheme() ? EditDialog::Theme::Dark : EditDialog::Theme::Light, this);
}

} // namespace kolibra
