#pragma once

#include "views/navigation/Interaction.h"
#include "views/navigation/SelectionState.h"
#include "views/navigation/Viewport.h"

#include <QObject>
#include <functional>

namespace kolibra {

/**
 * The main window's viewport, selection and interaction. The viewport and the selection change only
 * through their actions; the operations below turn pointer gestures and commands into those actions.
 * Drag moves are committed at most once per display frame through the frame scheduler.
 */
class ViewState : public QObject {
    Q_OBJECT

public:
    /** Runs a callback at the next display frame. */
    using FrameScheduler = std::function<void(std::function<void()>)>;

    static constexpr double zoomInFactor = 0.5;
    static constexpr double zoomOutFactor = 2.0;
    static constexpr double minimumDuration = 0.001;
    /** A gesture of up to this many pixels is a click. */
    static constexpr double clickTolerance = 5.0;
    /** Width of a selection handle's hit area. */
    static constexpr double handleHitWidth = 9.0;
    static constexpr int frameIntervalMs = 16;

    /** Display frames come from a timer at about 60 Hz until setFrameScheduler says otherwise. */
    explicit ViewState(QObject* parent = nullptr);

    void setFrameScheduler(FrameScheduler scheduleFrame) { m_scheduleFrame = std::move(scheduleFrame); }
    /**
     * Asked first on a click in navigate mode: answers true when it made the selection itself (the power
     * spectrum window selects one transform length at the click), and the marker is then left alone.
     */
    using NavigateClickSelector = std::function<bool(double time, int channel)>;
    void setNavigateClickSelector(NavigateClickSelector selector) { m_clickSelector = std::move(selector); }

    const Viewport& viewport() const { return m_viewport; }
    const SelectionState& selection() const { return m_selection; }
    const InteractionState& interaction() const { return m_interaction; }

    /** The open sequence as the view sees it. */
    void setSequence(double totalDuration, double sampleRate);
    /** S: file time / S and file frequency × S are what the user reads. */
    void setInterpretationFactor(double factor);
    /** The playback position (the zoom anchor) and whether the graphs show it as the playhead. */
    void setPlayhead(double time, bool shown);
    double playheadTime() const { return m_currentTime; }
    bool playheadShown() const { return m_playheadShown; }
    /**
     * The beat frequency (real Hz) while heterodyne listening is on, else none. While it is on, the
     * pointer and the wheel tune it on the spectrograms instead of selecting.
     */
    void setHeterodyne(std::optional<double> frequency);
    std::optional<double> heterodyneFrequency() const { return m_heterodyne; }
    double totalDuration() const { return m_totalDuration; }
    double sampleRate() const { return m_sampleRate; }
    double interpretationFactor() const { return m_factor; }

    void dispatch(const ViewportAction& action);
    void dispatch(const SelectionAction& action);

    void zoom(double factor);
    void resetView();
    void zoomSequence();
    void shiftViewport(int direction);
    void setViewStart(double start);
    void zoomTemporalSelection();
    /** Go to start or end: playback moves there, the marker too, the selection goes, the view follows. */
    void goToSequenceBoundary(bool end);
    void selectMode(PointerMode mode);
    void setShownGraphs(bool spectrogram, bool waveform);
    /** Clears the selection, the marker and the measurement (opening a file, the context menu). */
    void clearMarks();
    void clearMeasurement();

    /** The time and frequency under a pointer. */
    GraphPoint pointAt(const GraphPointer& pointer) const;

    void pointerDown(const GraphPointer& pointer);
    /** A press on a selection handle: drags that boundary, the other one stays. */
    void handleDown(const GraphPointer& pointer, DragState::Kind boundary);
    void pointerMove(const GraphPointer& pointer);
    void pointerUp(const GraphPointer& pointer);
    void click(const GraphPointer& pointer);
    void pointerLeave(GraphKind graph);
    void requestContextMenu(const GraphPointer& pointer);
    /** A wheel notch over a graph; answers whether it was used (tuning the heterodyne). */
    bool wheel(const GraphPointer& pointer, bool up, bool shift);
    void closeContextMenu();

    /**
     * The selection handle under `pointer`, if any: a boundary of a selection that covers the lane. None on
     * a spectrogram while the heterodyne listens: there every press tunes.
     */
    std::optional<DragState::Kind> handleAt(const GraphPointer& pointer) const;

signals:
    void viewportChanged(const QString& type);
    void selectionChanged(const QString& type);
    void interactionChanged();
    /** Playback should move to `time` (a click in navigate mode). */
    void seekRequested(double time);
    /** The playhead or the heterodyne display changed. */
    void playbackDisplayChanged();
    /** Heterodyne tuning by pointer: the file frequency under it. */
    void heterodyneTuned(double fileFrequency);
    /** Heterodyne tuning by wheel, with the view's top file frequency as the limit. */
    void heterodyneWheeled(bool up, bool shift, double viewFrequencyMax);

private:
    void commitPendingDrag();
    void clearSelectionAndMarker();
    void setInteraction(const InteractionState& next);

    FrameScheduler m_scheduleFrame;
    NavigateClickSelector m_clickSelector;
    Viewport m_viewport;
    SelectionState m_selection;
    InteractionState m_interaction;
    double m_totalDuration = 0.0;
    double m_sampleRate = 0.0;
    double m_factor = 1.0;
    double m_currentTime = 0.0;
    bool m_suppressClick = false;
    bool m_playheadShown = false;
    std::optional<double> m_heterodyne;
    bool m_heterodyneDragging = false;
    std::optional<DragState> m_pendingDrag;
    bool m_frameScheduled = false;
};

} // namespace kolibra
