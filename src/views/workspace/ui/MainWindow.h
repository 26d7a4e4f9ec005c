#pragma once

#include "shell/ActionDispatcher.h"
#include "shell/Translator.h"
#include "shell/ui/MainWindowFrame.h"
#include "views/workspace/Workspace.h"

namespace kolibra {

class AudioFileAccess;
class ColorSchemeWatcher;
class GuardPrompts;
class GraphArea;
class SettingsModel;
class WorkspaceView;

/**
 * The program's main window: the shell's frame with the workspace of the open sequence in it. It only
 * connects the two: the commands of the action table to their operations, the workspace's state to
 * what the frame shows, and the theme to both.
 */
class MainWindow : public MainWindowFrame {
    Q_OBJECT

public:
    MainWindow(SettingsModel& settings, AudioFileAccess& files, QWidget* parent = nullptr);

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
    /** Loading, or waiting for the first spectrogram tile. */
    bool isBusy() const { return m_workspace.isBusy(); }
    GuardPrompts& prompts() { return *m_prompts; }

signals:
    /** The busy indicator turned on or off. */
    void busyChanged(bool busy);

protected:
    /** The close button never closes at once: the guard asks first (quit confirmation or unsaved edits). */
    void closeEvent(QCloseEvent* event) override;

private:
    void bindWindowOperations();
    void openFileProperties();
    void showNotice();
    void applyTheme();
    void showSequenceState();

    Translator m_translator;
    ColorSchemeWatcher* m_colorScheme;
    Workspace m_workspace;
    ActionDispatcher m_actions;
    WorkspaceView* m_workspaceView;
    GuardPrompts* m_prompts;
    QString m_examplePath;
    /** A dropped file being opened: the window comes to the front once it is open. */
    QString m_raiseWhenOpened;
    bool m_quitting = false;
    bool m_dark = false;
};

} // namespace kolibra
