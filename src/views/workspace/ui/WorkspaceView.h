#pragma once

#include <QTimer>
#include <QWidget>

class QLabel;
class QMenu;

namespace kolibra {

class ActionDispatcher;
class ActionToolbar;
class GraphArea;
class GraphInteraction;
class MeasurementBar;
class OverviewNavigator;
class Translator;
class Workspace;

/**
 * What the main window shows of an open sequence: the file information line, the toolbar, the graph
 * lanes, the overview navigator, the measurement bar, the selection tooltip and the graph context menu. It
 * draws from the workspace and hands pointer gestures to its view state.
 */
class WorkspaceView : public QWidget {
    Q_OBJECT

public:
    WorkspaceView(Workspace& workspace, ActionDispatcher& actions, const Translator& translator,
                  QWidget* parent = nullptr);
    ~WorkspaceView() override;

    void setDarkTheme(bool dark);
    GraphArea& graphArea() { return *m_graphs; }
    ActionToolbar& toolbar() { return *m_toolbar; }
    /** Draws again once the event loop is free; several changes in a row draw once. */
    void scheduleRefresh();

private:
    void refresh();
    void refreshLanes();
    void refreshPictures();
    void refreshTooltip();
    void openContextMenu();

    Workspace& m_workspace;
    ActionDispatcher& m_actions;
    const Translator& m_translator;
    bool m_dark = false;
    QLabel* m_fileInfo;
    ActionToolbar* m_toolbar;
    GraphArea* m_graphs;
    OverviewNavigator* m_navigator;
    MeasurementBar* m_measurementBar;
    QLabel* m_tooltip;
    GraphInteraction* m_interaction;
    QMenu* m_contextMenu = nullptr;
    int m_attachedLanes = -1;
    QTimer m_refreshTimer;
};

} // namespace kolibra
