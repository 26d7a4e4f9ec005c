#pragma once

#include "shell/ActionDispatcher.h"
#include "shell/Explorer.h"
#include "shell/Translator.h"
#include "shell/ui/MainWindowFrame.h"
#include "views/export/CanvasExport.h"
#include "views/workspace/Workspace.h"

#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace kolibra {

class AudioFileAccess;
class CanvasFileSaver;
class CloseHandshake;
class ColorSchemeWatcher;
class EditDialog;
class DirectoryChooser;
class ExplorerPanel;
class KvStore;
class FrameDialogs;
class EventBus;
class PowerWindowOpener;
class WindowRegistry;
class GuardPrompts;
class RepairPrompt;
class GraphArea;
class ProgramServices;
class SettingsModel;
class WorkspaceView;

/** What the window reaches beyond the open sequence: the shared store, the folder dialog, picture saving. */
struct WindowServices {
    KvStore& store;
    DirectoryChooser& directories;
    CanvasFileSaver& canvasFiles;
    ProgramServices& program;
};

/**
 * The program's main window: the shell's frame with the workspace of the open sequence in it. It only
 * connects the two: the commands of the action table to their operations, the workspace's state to
 * what the frame shows, and the theme to both.
 */
class MainWindow : public MainWindowFrame {
    Q_OBJECT

public:
    /** Plays on `output`, or on the default device when none is given. */
    MainWindow(SettingsModel& settings, AudioFileAccess& files, WindowServices services,
               QWidget* parent = nullptr, std::unique_ptr<AudioOutput> output = nullptr);
    ~MainWindow() override;

    /**
     * Joins the program's other windows: the event bus and the shared store they hear and read, the
     * power spectrum and documentation windows, and the language and theme sent to them all.
     */
    void connectWindows(EventBus& bus, KvStore& store);
    /**
     * What opens the analysis table (menu, toolbar, Ctrl+Shift+T), given the main window's language and
     * theme; the program passes it, as the table lives outside the workspace.
     */
    void setAnalysisTableOpener(std::function<void(Language, const QString& theme)> open);
    WindowRegistry* windows() { return m_windows; }

    /** Offers the bundled example recording on the welcome screen. */
    void setExampleRecording(const QString& path);
    void openFile(const QString& path) { m_workspace.openFile(path); }
    void chooseFile() { m_workspace.chooseFile(); }
    /** Files dropped on the window: the first WAV file opens, and once it is open the window comes to
     * the front. */
    void openDroppedPaths(const QStringList& paths);

    Workspace& workspace() { return m_workspace; }
    SequenceLoader& loader() { return m_workspace.loader(); }
    const AudioDocument& document() const { return m_workspace.document(); }
    ViewState& view() { return m_workspace.view(); }
    GraphArea& graphArea();
    ActionDispatcher& actions() { return m_actions; }
    /** The side explorer; while a directory is open it is the file list of next and previous. */
    Explorer& explorer() { return m_explorer; }
    CanvasExport& canvasExport() { return m_canvasExport; }
    /** The shown graphs as export and printing read them now. */
    ExportSource exportSource() const;
    FrameDialogs& dialogs() { return *m_dialogs; }
    /** Loading, or waiting for the first spectrogram tile. */
    bool isBusy() const { return m_workspace.isBusy(); }
    GuardPrompts& prompts() { return *m_prompts; }
    WorkspaceView& workspaceView() { return *m_workspaceView; }
    bool darkTheme() const;

    /**
     * What a feature beside the workspace (the calls) adds: `extend` completes the derived state every
     * enabling rule reads; `progress` names its long work, shown in the status notice while the sequence
     * has none of its own. Call refreshLoading() when that work starts, moves or ends.
     */
    void extendDerivedState(std::function<void(DerivedState&)> extend);
    void setBackgroundProgress(std::function<std::optional<QString>()> progress);
    void refreshLoading();
    RepairPrompt& repairPrompt() { return *m_repairPrompt; }

signals:
    /** The busy indicator turned on or off. */
    void busyChanged(bool busy);

protected:
    /** The close button never closes at once: the guard asks first (quit confirmation or unsaved edits). */
    void closeEvent(QCloseEvent* event) override;

private:
    /** The guard let the program quit: the analysis table has the last word, then the windows close. */
    void quitAfterTable();
    void bindWindowOperations();
    /** The table's review: the recording follows its active row, and its sound keys play here. */
    void listenToReview(EventBus& bus);
    void attachExplorer();
    /** A file line of the explorer: opened here, behind the unsaved-changes guard. */
    void openFileFromExplorer(const QString& path);
    void showCanvasExportDialog(bool open);
    void printGraphs();
    void openFileProperties();
    void applyTheme();
    void applyLanguage(Language language);
    void showSequenceState();
    /** Opens the volume or filter dialog when the editor names one. */
    void showEditDialog();

    Translator m_translator;
    ColorSchemeWatcher* m_colorScheme;
    Workspace m_workspace;
    /**
     * From "analysis-table-window-state": the toolbar shows the table's button pressed while it is open.
     * Before the dispatcher, which derives its first state while it is made.
     */
    bool m_analysisTableOpen = false;
    std::function<void(DerivedState&)> m_extendState;
    ActionDispatcher m_actions;
    WorkspaceView* m_workspaceView;
    Explorer m_explorer;
    ExplorerPanel* m_explorerPanel;
    CanvasExport m_canvasExport;
    QWidget* m_canvasExportDialog = nullptr;
    FrameDialogs* m_dialogs;
    /** The theme (dark) and dyslexic mode the window is drawn with. */
    std::optional<std::pair<bool, bool>> m_look;
    GuardPrompts* m_prompts;
    RepairPrompt* m_repairPrompt;
    QString m_examplePath;
    /** A dropped file being opened: the window comes to the front once it is open. */
    QString m_raiseWhenOpened;
    bool m_quitting = false;
    bool m_dark = false;
    QPointer<EditDialog> m_editDialog;
    WindowRegistry* m_windows = nullptr;
    CloseHandshake* m_closeHandshake = nullptr;
    std::unique_ptr<PowerWindowOpener> m_powerWindow;
    std::function<std::optional<QString>()> m_backgroundProgress;
};

} // namespace kolibra
