#pragma once

#include <QTimer>
#include <QWidget>
#include <functional>

class QHBoxLayout;
class QLabel;
class QMenu;
class QPainter;
class QRectF;
class QSplitter;
class QStackedWidget;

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
    /** Shown in the graph area while no sequence is open. */
    void setWelcome(QWidget* welcome);
    /** The graphs, or the welcome screen when `shown` is false. */
    void showGraphs(bool shown);
    /** Places `widget` at the right end of the file information bar. */
    void addToFileInfoBar(QWidget* widget);
    GraphArea& graphArea() { return *m_graphs; }
    ActionToolbar& toolbar() { return *m_toolbar; }
    /** Draws again once the event loop is free; several changes in a row draw once. */
    void scheduleRefresh();
    /** A panel below the graphs, the navigator and the measurement bar; the user drags its height. */
    void addBottomPanel(QWidget* panel);
    /** Paints over each spectrogram beneath the selection (the call boxes of its channel). */
    void setSpectrogramUnderlay(std::function<void(QPainter& painter, const QRectF& box, int channel)> paint);
    /** Paints every graph's overlays again, after what the underlay draws changed. */
    void repaintOverlays();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshLoadingMask();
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
    QHBoxLayout* m_fileInfoBar = nullptr;
    ActionToolbar* m_toolbar;
    /** The band above the graphs that says the file's header contradicts itself. */
    QLabel* m_warning;
    QStackedWidget* m_graphArea;
    /** The graphs with their navigator and bar, above any bottom panel. */
    QSplitter* m_graphSplitter;
    /** Covers the graphs while a file loads or its first spectrogram tile is computed. */
    QWidget* m_loadingMask;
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
