#pragma once

#include <QTimer>
#include <QWidget>

class QLabel;

namespace kolibra {

class GraphArea;
class GraphInteraction;
class MeasurementBar;
class OverviewNavigator;
class Translator;
class Workspace;

/**
 * What the main window shows of an open sequence: the file information line, the graph lanes, the
 * overview navigator, the measurement bar and the selection tooltip. It draws from the workspace and
 * hands pointer gestures to its view state.
 */
class WorkspaceView : public QWidget {
    Q_OBJECT

public:
    WorkspaceView(Workspace& workspace, const Translator& translator, QWidget* parent = nullptr);
    ~WorkspaceView() override;

    void setDarkTheme(bool dark);
    GraphArea& graphArea() { return *m_graphs; }
    /** Draws again once the event loop is free; several changes in a row draw once. */
    void scheduleRefresh();

private:
    void refresh();
    void refreshLanes();
    void refreshPictures();
    void refreshTooltip();

    Workspace& m_workspace;
    const Translator& m_translator;
    bool m_dark = false;
    QLabel* m_fileInfo;
    GraphArea* m_graphs;
    OverviewNavigator* m_navigator;
    MeasurementBar* m_measurementBar;
    QLabel* m_tooltip;
    GraphInteraction* m_interaction;
    int m_attachedLanes = -1;
    QTimer m_refreshTimer;
};

} // namespace kolibra
