/*
 * Builds the main window around a Workspace and connects its commands, notices, dialogs, theme and
 * language. Commands run through m_actions, whose enabling state is put together from the
 * workspace and the window's own flags whenever it is asked for. Files from the explorer, the
 * analysis table or a drop pass the unsaved-changes guard before they open. Closing passes the
 * guard too, then the handshake with the analysis table, and only then is the close event
 * accepted. connectWindows adds what needs the event bus and the store; until it is called the
 * window works alone and quits without the handshake.
 */
#include "views/workspace/ui/MainWindow.h"

#include "audio/FutureSupport.h"
#include "audio/OpeningRules.h"
#include "audio/PlaybackRates.h"
#include "audio/ui/EditDialog.h"
#include "shell/CloseHandshake.h"
#include "shell/CrossWindowEvents.h"
#include "shell/EventBus.h"
#include "shell/SettingsModel.h"
#include "shell/SettingsRules.h"
#include "shell/ui/ActionToolbar.h"
#include "shell/ui/ColorSchemeWatcher.h"
#include "shell/ui/DocumentationWindow.h"
#include "shell/ui/ExplorerPanel.h"
#include "shell/ui/FilePropertiesPanel.h"
#include "shell/ui/FrameDialogs.h"
#include "shell/ui/InterfaceFont.h"
#include "shell/ui/ShortcutListDialog.h"
#include "shell/ui/StatusNotice.h"
#include "shell/ui/UpdateBadge.h"
#include "shell/ui/WelcomeScreen.h"
#include "shell/ui/WindowRegistry.h"
#include "views/export/WorkspaceExportSource.h"
#include "views/export/ui/CanvasExportDialog.h"
#include "views/export/ui/CanvasPrinter.h"
#include "views/export/ui/ShownCanvases.h"
#include "views/power/ui/PowerWindowOpener.h"
#include "views/render/PalettePreviews.h"
#include "views/render/ui/GraphArea.h"
#include "views/workspace/ui/GuardPrompts.h"
#include "views/workspace/ui/RepairPrompt.h"
#include "views/workspace/ui/WorkspaceView.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPrintDialog>
#include <QPrinter>

namespace kolibra {

MainWindow::MainWindow(SettingsModel& settings, AudioFileAccess& files, WindowServices services,
                       QWidget* parent, std::unique_ptr<AudioOutput> output)
    : MainWindowFrame(parent), m_translator(settings.applied().language),
      m_colorScheme(new ColorSchemeWatcher(this)), m_workspace(settings, files, this, std::move(output)),
      m_actions(
          [this] {
              // Built anew on each request: the workspace's part first, then the table flag, then
              // m_extendState, which comes last and can therefore overrule both.
              DerivedState state = m_workspace.derivedState();
              state.analysisTableOpen = m_analysisTableOpen;
              if (m_extendState) {
                  m_extendState(state);
              }
              return state;
          },
          this),
      m_workspaceView(new WorkspaceView(m_workspace, m_actions, m_translator)),
      m_explorer(services.store, services.directories), m_explorerPanel(new ExplorerPanel(m_explorer)),
      m_canvasExport(services.canvasFiles, [this] { return exportSource(); }),
      m_dialogs(new FrameDialogs(
          *this, settings, services.program, m_translator, [this] { return m_workspace.documentFacts(); },
          palettePreviews())),
      m_prompts(new GuardPrompts(m_workspace.files().guard(), m_translator, this)),
      m_repairPrompt(new RepairPrompt(m_workspace.files().repair(), m_translator, this)) {
    m_workspaceView->setWelcome(&welcomeScreen());
    setWorkspace(m_workspaceView);
    m_workspaceView->addToFileInfoBar(m_dialogs->updateBadge());
    attachExplorer();
    // Commands are bound before installActions. connectWindows and setAnalysisTableOpener bind
    // further ones later, and each calls installActions again afterwards.
    m_workspace.bindOperations(m_actions);
    bindWindowOperations();
    installActions(m_actions, m_translator.language());

    welcomeScreen().retranslate(m_translator);
    // Stays off until setExampleRecording supplies a path.
    welcomeScreen().setExampleAvailable(false);
    connect(&welcomeScreen(), &WelcomeScreen::openFileRequested, this, &MainWindow::chooseFile);
    connect(&welcomeScreen(), &WelcomeScreen::openExampleRequested, this,
            [this] { openFile(m_examplePath); });
    connect(this, &MainWindowFrame::filesDropped, this,
            [this](const QStringList& paths) { openDroppedPaths(paths); });

    // changed() covers the sequence and the settings. The workspace's constructor does not turn
    // selection, interaction or viewport changes into it, so the three connections below refresh
    // the commands for those.
    connect(&m_workspace, &Workspace::changed, this, &MainWindow::showSequenceState);
    connect(&m_workspace.view(), &ViewState::selectionChanged, &m_actions, &ActionDispatcher::refresh);
    connect(&m_workspace.view(), &ViewState::interactionChanged, &m_actions, &ActionDispatcher::refresh);
    connect(&m_workspace.view(), &ViewState::viewportChanged, &m_actions, &ActionDispatcher::refresh);
    connect(&m_workspace, &Workspace::errorShown, this, [this](const QString& key, const QString& detail) {
        statusNotice().setError(key.isEmpty() ? QString() : m_translator.t(key), detail);
    });
    connect(&m_workspace, &Workspace::busyChanged, this, [this](bool busy) {
        refreshLoading();
        emit busyChanged(busy);
    });
    connect(&m_workspace.editing(), &AudioEditor::stateChanged, this, &MainWindow::showEditDialog);
    connect(m_dialogs, &FrameDialogs::errorShown, this,
            [this](const QString& key) { statusNotice().setError(m_translator.t(key)); });
    connect(&settings, &SettingsModel::languageChanged, this, &MainWindow::applyLanguage);
    connect(&m_workspace.files().saver(), &SequenceSaver::progressChanged, this, &MainWindow::refreshLoading);
    connect(&m_workspace.files(), &SequenceFiles::quitRequested, this, &MainWindow::quitAfterTable);
    connect(&m_workspace.loader(), &SequenceLoader::opened, this, [this](const QString& path) {
        // The exchange empties the remembered path whatever was opened, so a drop raises the
        // window at most once. If a.wav was dropped but b.wav opens first, the paths differ,
        // nothing is raised, and a later opening of a.wav does not raise the window either.
        if (path == std::exchange(m_raiseWhenOpened, QString())) {
            raise();
            activateWindow();
        }
    });
    connect(&settings, &SettingsModel::changed, this, &MainWindow::applyTheme);
    connect(m_colorScheme, &ColorSchemeWatcher::prefersDarkChanged, this, &MainWindow::applyTheme);
    // The connections above react to changes, so the first look and the first state are applied by
    // hand.
    applyTheme();
    showSequenceState();
    m_dialogs->updates().checkAtStartup();
}

void MainWindow::bindWindowOperations() {
    // Asks but does not close: once the guard agrees, quitRequested leads to quitAfterTable, which
    // closes the window.
    m_actions.bind(ActionId::Quit, [this] { m_workspace.files().guard().requestQuit(); });
    m_actions.bind(ActionId::FileProperties, [this] { openFileProperties(); });
    m_actions.bind(ActionId::ShortcutList,
                   [this] { new ShortcutListDialog(this, m_translator.language(), m_dark); });
    m_actions.bind(ActionId::OpenDirectory, [this] { m_explorer.chooseFolder(); });
    // Opens the export model, not a dialog; its openChanged signal creates and removes the dialog
    // in showCanvasExportDialog.
    m_actions.bind(ActionId::SaveCanvas, [this] { m_canvasExport.open(); });
    m_actions.bind(ActionId::PrintCanvas, [this] { printGraphs(); });
    m_dialogs->bindOperations(m_actions);
    connect(&m_canvasExport, &CanvasExport::openChanged, this, &MainWindow::showCanvasExportDialog);
    connect(&m_canvasExport, &CanvasExport::errorShown, this,
            [this](const QString& key) { statusNotice().setError(m_translator.t(key)); });
}

void MainWindow::attachExplorer() {
    setExplorer(m_explorerPanel);
    m_explorerPanel->retranslate(m_translator);
    // The explorer's and the welcome screen's buttons trigger the command instead of calling the
    // explorer, so the binding of OpenDirectory stays the one place that decides what happens.
    const auto openDirectory = [this] { m_actions.trigger(ActionId::OpenDirectory); };
    connect(m_explorerPanel, &ExplorerPanel::openDirectoryRequested, this, openDirectory);
    connect(&welcomeScreen(), &WelcomeScreen::openDirectoryRequested, this, openDirectory);
    connect(&m_explorer, &Explorer::fileOpenRequested, this, &MainWindow::openFileFromExplorer);
    connect(&m_explorer, &Explorer::loadingChanged, this, &MainWindow::refreshLoading);
    connect(&m_explorer, &Explorer::errorShown, this, [this](const QString& key) {
        statusNotice().setError(key.isEmpty() ? QString() : m_translator.t(key));
    });
    // With nothing open the path is empty, so the explorer is also told when a file is closed.
    connect(&m_workspace, &Workspace::changed, this,
            [this] { m_explorer.setOpenFilePath(m_workspace.activePath()); });
    // Next and previous walk the directory's tree while one is open, the open file's folder otherwise.
    connect(&m_explorer, &FileListSource::filesChanged, this,
            [this] { m_workspace.files().setFileList(m_explorer.hasDirectory() ? &m_explorer : nullptr); });
}

void MainWindow::openFileFromExplorer(const QString& path) {
    // The guard may hold the action until its question is answered, so the path is captured by
    // value. The listeners for the analysis table open their files through here as well.
    m_workspace.files().guard().requestUnsavedAction([this, path] { m_workspace.openFile(path); });
}

void MainWindow::refreshLoading() {
    // One notice serves several tasks, so they are ranked: a save in progress comes first, then a
    // loading directory or a busy workspace, then the background task.
    if (const std::optional<double> progress = m_workspace.files().saver().shownProgress()) {
        // Rounded down, so 100 is not shown early: 0.456 gives 45, 0.999 gives 99, and only 1.0
        // gives 100.
        statusNotice().setLoading(
            true, m_translator.t(u"status.savingWav", {{"percent", int(std::floor(*progress * 100))}}));
        return;
    }
    const bool directory = m_explorer.isLoading();
    // The background function is asked only when nothing is loading; when it returns no text, the
    // call at the end takes effect.
    if (!directory && !m_workspace.isBusy() && m_backgroundProgress) {
        if (const std::optional<QString> progress = m_backgroundProgress()) {
            statusNotice().setLoading(true, *progress);
            return;
        }
    }
    // While a directory and a sequence load together, the text names the directory. With neither
    // loading, the first argument is false, which ends the loading state.
    statusNotice().setLoading(directory || m_workspace.isBusy(),
                              directory ? m_translator.t(u"status.loadingDirectory")
                                        : m_translator.t(u"status.loadingWav"));
}

// Replaces an earlier function, and refreshes at once so that the commands follow the new rule
// without waiting for another change. What the function captures has to stay valid as long as the
// commands ask for their state.
void MainWindow::extendDerivedState(std::function<void(DerivedState&)> extend) {
    m_extendState = std::move(extend);
    m_actions.refresh();
}

// Stores a function, not a value: new progress appears when refreshLoading next runs. The call
// here shows the present state straight away.
void MainWindow::setBackgroundProgress(std::function<std::optional<QString>()> progress) {
    m_backgroundProgress = std::move(progress);
    refreshLoading();
}

ExportSource MainWindow::exportSource() const {
    // Collected at each call, so an export or a print takes the canvases, titles and theme as they
    // are at that moment, not as they were when the window was built.
    return workspaceExportSource(
        m_workspace, shownCanvases(m_workspaceView->graphArea()), m_workspaceView->graphArea().axisBox(),
        {m_translator.t(u"workspace.oscillogramTitle"), m_translator.t(u"workspace.spectrogramTitle")},
        darkTheme());
}

void MainWindow::showCanvasExportDialog(bool open) {
    // At most one export dialog exists. An earlier one is removed before a new one is made, and
    // the pointer is reset so that closing leaves nothing dangling; deleting a null pointer does
    // nothing.
    delete m_canvasExportDialog;
    m_canvasExportDialog = nullptr;
    if (open) {
        m_canvasExportDialog = new CanvasExportDialog(m_canvasExport, m_translator, this);
        m_canvasExportDialog->show();
        m_canvasExportDialog->raise();
    }
}

void MainWindow::printGraphs() {
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    // exec() waits for the answer, and the graphs are collected only after the dialog is accepted.
    if (dialog.exec() == QDialog::Accepted) {
        printCanvas(printer, exportSource());
    }
}

bool MainWindow::darkTheme() const {
    return isDarkTheme(m_workspace.settings().applied().theme, m_colorScheme->prefersDark());
}

MainWindow::~MainWindow() = default;

// The commands and windows made here keep references to the bus and the store, so both have to
// outlive them.
void MainWindow::connectWindows(EventBus& bus, KvStore& store) {
    m_windows = new WindowRegistry(this);
    m_windows->addMain(this);
    // The function tells the handshake whether an analysis table window exists at the time it
    // asks.
    m_closeHandshake = new CloseHandshake(
        bus, [this] { return m_windows->exists(windowTraits(WindowKind::AnalysisTable).label); }, this);
    // Created before attachPowerSpectrum, which takes it by reference, and held in a member so
    // that it outlives this call.
    m_powerWindow = std::make_unique<PowerWindowOpener>(*m_windows, bus, store);
    m_workspace.attachPowerSpectrum(bus, store, *m_powerWindow, m_actions);
    m_actions.bind(ActionId::Documentation, [this, &bus, &store] {
        const AppliedSettings& s = m_workspace.settings().applied();
        const QString& label = windowTraits(WindowKind::Documentation).label;
        // There is one documentation window at most: an existing one comes to the front and is
        // sent the current theme instead of being created again.
        if (m_windows->bringToFront(label)) {
            bus.emitEvent(event::themeChanged, event::themePayload(s.theme));
            return;
        }
        // The arguments are written as a window URL and parsed back, so the window receives them
        // in the same form as arguments read from a URL.
        const WindowArguments arguments =
            parseWindowUrl(windowUrl({WindowKind::Documentation, s.language, s.theme, std::nullopt}));
        m_windows->create(WindowKind::Documentation, s.language, [&](QWidget* parent) {
            return new DocumentationWindow(arguments, bus, store, parent);
        });
    });
    // The bus is also the context object, so if it is destroyed the connection goes with it and
    // the captured reference is no longer used.
    connect(&m_explorer, &Explorer::directoryChosen, &bus, [&bus](const FileEntry& tree) {
        bus.emitEvent(event::audioDirectoryChanged, event::fileEntryPayload(tree));
    });
    bus.listen(event::analysisTableDirectorySelected, this, [this](const QJsonValue& payload) {
        // Payloads are JSON from another window. One that cannot be read gives no value and is
        // dropped, here and in the listeners below.
        if (const auto tree = event::readFileEntry(payload)) {
            m_explorer.showTree(*tree);
        }
    });
    bus.listen(event::analysisTableWindowState, this, [this](const QJsonValue& payload) {
        if (const auto open = event::readWindowState(payload)) {
            // The state function given to m_actions reads this flag, so it is set before the
            // refresh.
            m_analysisTableOpen = *open;
            m_actions.refresh();
        }
    });
    bus.listen(event::analysisTableOpenWav, this, [this](const QJsonValue& payload) {
        // A file entry can also describe something other than a file, such as a directory; those
        // are ignored, since there is no recording to open.
        const auto file = event::readFileEntry(payload);
        if (!file || file->kind != FileEntry::Kind::File) {
            return;
        }
        // The open menu or context menu closes first, as on any command from another window.
        while (QWidget* popup = QApplication::activePopupWidget()) {
            // Popups can be nested, and closing the top one uncovers the next, so this repeats
            // until none is active.
            popup->close();
        }
        openFileFromExplorer(file->path);
        raise();
        activateWindow();
    });
    listenToReview(bus);
    SettingsModel& settings = m_workspace.settings();
    connect(&settings, &SettingsModel::languageChanged, &bus, [&bus](Language language) {
        bus.emitEvent(event::languageChanged, event::languagePayload(language));
    });
    connect(&settings, &SettingsModel::themeChanged, &bus,
            [&bus](const QString& theme) { bus.emitEvent(event::themeChanged, event::themePayload(theme)); });
    // themeChanged reports later changes only, so the current theme is announced once for windows
    // that are already listening.
    bus.emitEvent(event::themeChanged, event::themePayload(settings.applied().theme));
    installActions(m_actions, m_translator.language());
}

void MainWindow::listenToReview(EventBus& bus) {
    // The reviewer stays in the table: the recording opens here without raising this window.
    bus.listen(event::analysisTableFollowWav, this, [this](const QJsonValue& payload) {
        const auto file = event::readFileEntry(payload);
        // The recording that is already open is skipped; opening it again would put the guard's
        // question about unsaved edits for no gain.
        if (file && file->kind == FileEntry::Kind::File && file->path != m_workspace.activePath()) {
            openFileFromExplorer(file->path);
        }
    });
    bus.listen(event::analysisTableLabelWritten, this, [this](const QJsonValue& payload) {
        if (const auto file = event::readFileEntry(payload)) {
            m_workspace.files().rereadRecordingMetadata(file->path);
        }
    });
    bus.listen(event::analysisTableSoundCommand, this, [this](const QJsonValue& payload) {
        // toString() gives an empty string for a payload that is not a string, and that matches
        // none of the commands.
        const QString command = payload.toString();
        if (command == u"play-pause") {
            m_actions.trigger(ActionId::PlayPause);
        } else if (command == u"heterodyne") {
            m_actions.trigger(ActionId::Heterodyne);
        } else if (command == u"slower" || command == u"faster") {
            // The step is taken from the playback rate in the command state. The resulting index
            // is added to Rate10th, so 0 triggers Rate10th itself and 2 the command two places
            // after it; the rate commands must therefore stay consecutive in ActionId and in the
            // order of the rates.
            const std::size_t rate =
                steppedRateIndex(m_actions.state().playbackRate, command == u"faster" ? 1 : -1);
            // The rate commands follow the order of the rates, slowest first.
            m_actions.trigger(ActionId(int(ActionId::Rate10th) + int(rate)));
        }
    });
}

void MainWindow::setAnalysisTableOpener(std::function<void(Language, const QString& theme)> open) {
    // Language and theme are read when the command runs, so the table opens with the settings of
    // that moment.
    m_actions.bind(ActionId::AnalysisTable, [this, open = std::move(open)] {
        const AppliedSettings& s = m_workspace.settings().applied();
        open(s.language, s.theme);
    });
    installActions(m_actions, m_translator.language());
}

GraphArea& MainWindow::graphArea() {
    return m_workspaceView->graphArea();
}

void MainWindow::setExampleRecording(const QString& path) {
    m_examplePath = path;
    // An empty path switches the example off again.
    welcomeScreen().setExampleAvailable(!path.isEmpty());
}

void MainWindow::openDroppedPaths(const QStringList& paths) {
    if (m_workspace.openDroppedPaths(paths)) {
        // Keeps the first WAV path of the drop, to be compared with the path the loader reports as
        // opened. A drop without a WAV file leaves the remembered path untouched.
        m_raiseWhenOpened = firstWavPath(paths).value_or(QString());
    }
}

void MainWindow::quitAfterTable() {
    const auto quit = [this] {
        // Set before close(), because closeEvent reads it: without it the event would be ignored
        // and the guard asked once more, and the window would never close.
        m_quitting = true;
        // Silent at once, not when the event loop gets round to destroying the players.
        m_workspace.playback().releasePlayback();
        // The registry exists only after connectWindows. The documentation window is removed here
        // so that it does not stay behind when the main window closes.
        if (m_windows) {
            m_windows->destroy(windowTraits(WindowKind::Documentation).label);
        }
        close();
    };
    // Without connectWindows there is no bus and no table to ask, so the window quits at once.
    if (!m_closeHandshake) {
        quit();
        return;
    }
    // The table may hold unsaved edits that only it can ask about; when it refuses, nothing closes.
    m_closeHandshake->ask([quit](bool accepted) {
        if (accepted) {
            quit();
        }
    });
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The second pass of a quit, reached through the close() in quitAfterTable, when the questions
    // have been answered.
    if (m_quitting) {
        event->accept();
        return;
    }
    // The first pass refuses the event, because the answers come later. The guard's consent
    // arrives as quitRequested, quitAfterTable asks the table, and its close() brings the event
    // back here with m_quitting set.
    event->ignore();
    m_workspace.files().guard().requestWindowClose();
}

void MainWindow::openFileProperties() {
    // The properties may arrive later, so the panel's theme is read when they do. No value means
    // no panel, as the status notice has already given the reason.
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
    // The font rule is added to the sheet as it stands, so it has to follow the frame's
    // applyTheme.
    setStyleSheet(styleSheet() + interfaceFontStyleRule(dyslexic));
    m_workspaceView->setDarkTheme(dark);
    m_dialogs->setDarkTheme(dark);
    m_prompts->applyTheme(dark);
    m_repairPrompt->applyTheme(dark);
}

void MainWindow::applyLanguage(Language language) {
    if (language == m_translator.language()) {
        return;
    }
    // Changed first, because the retranslate calls below read their texts from this translator.
    m_translator.setLanguage(language);
    installActions(m_actions, language);
    welcomeScreen().retranslate(m_translator);
    m_workspaceView->toolbar().setLanguage(language);
    m_dialogs->retranslate();
    m_prompts->retranslate();
    m_repairPrompt->retranslate();
    m_explorerPanel->retranslate(m_translator);
    m_workspaceView->scheduleRefresh();
    // A notice that is showing keeps its old text until it is set again, so the loading text is
    // rebuilt in the new language.
    refreshLoading();
}

void MainWindow::showSequenceState() {
    m_workspaceView->showGraphs(m_workspace.hasSequence());
    m_actions.refresh();
}

} // namespace kolibra

namespace kolibra {

void MainWindow::showEditDialog() {
    // Runs on each state change of the editor, so it must not open a second dialog for the same
    // question. Without a popup there is nothing to open, and a visible dialog of the same kind
    // stays. A hidden dialog, or one of another kind, does not count, and a new one is made.
    const std::optional<EditPopup> popup = m_workspace.editing().state().editPopup;
    // A dialog that is closing hides at once and goes later; a new one does not wait for it.
    if (!popup || (m_editDialog && m_editDialog->isVisible() && m_editDialog->kind() == *popup)) {
        return;
    }
    // The sample rate and the theme are passed as they are now; the dialog gets its values when it
    // is created.
    m_editDialog =
        new EditDialog(m_workspace.editing(), *popup, m_translator, m_workspace.document().state().sampleRate,
                       darkTheme() ? EditDialog::Theme::Dark : EditDialog::Theme::Light, this);
}

} // namespace kolibra
