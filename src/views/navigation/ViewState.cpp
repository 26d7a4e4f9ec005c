/*
 * Holds the viewport, selection and interaction state of the graphs and turns pointer events into
 * changes to them. Viewport and selection change through reducers in dispatch, while interaction
 * changes edit a copy of m_interaction and hand it to setInteraction. A gesture runs from
 * pointerDown or handleDown through pointerMove to pointerUp, and a click that follows is dropped
 * if the gesture made a selection. Positions are converted to file time and frequency against the
 * current viewport. While a heterodyne frequency is set, presses on the spectrogram tune it
 * instead of selecting.
 */
#include "views/navigation/ViewState.h"

#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace kolibra {

namespace {

// If the limits are reversed, lo wins, since it is applied last.
double clamp(double x, double lo, double hi) {
    return std::max(lo, std::min(hi, x));
}

bool sameGraph(const DragState& drag, const GraphPointer& pointer) {
    return drag.graph == pointer.graph && drag.channel == pointer.channel;
}

// A selection without a channel covers all lanes.
bool coversLane(const TemporalSelection& selection, int channel) {
    return !selection.channel || *selection.channel == channel;
}

} // namespace

ViewState::ViewState(QObject* parent)
    : QObject(parent), m_scheduleFrame([this](std::function<void()> callback) {
          // Passing this as the timer's context drops the callback if the object is destroyed
          // before the frame is due.
          QTimer::singleShot(frameIntervalMs, this, std::move(callback));
      }) {}

void ViewState::setInteraction(const InteractionState& next) {
    // Signals only on a real difference, so callers can pass an unchanged copy without causing a
    // redraw. The state is stored before the signal, so slots read the new values.
    if (next != m_interaction) {
        m_interaction = next;
        emit interactionChanged();
    }
}

void ViewState::setSequence(double totalDuration, double sampleRate) {
    m_totalDuration = std::max(0.0, totalDuration);
    m_sampleRate = sampleRate;
    // The point under the pointer is held in file time and frequency: read with another sequence's
    // interpretation (N onto a time-expanded file) it would show a frequency ten times off. It comes
    // back with the pointer's next move.
    if (m_interaction.hoverPoint || m_interaction.selectionTooltip) {
        InteractionState next = m_interaction;
        next.hoverPoint.reset();
        next.selectionTooltip.reset();
        setInteraction(next);
    }
}

void ViewState::setInterpretationFactor(double factor) {
    // Times are divided by the factor for display, so zero, negative and non-finite values are
    // refused and the previous factor stays.
    if (std::isfinite(factor) && factor > 0 && factor != m_factor) {
        m_factor = factor;
        emit interactionChanged();
    }
}

void ViewState::dispatch(const ViewportAction& action) {
    // Unlike setInteraction, both dispatch overloads signal even when the reducer returns an equal
    // state. Callers that want no needless signal must test first, as clearSelectionAndMarker
    // does.
    m_viewport = reduceViewport(m_viewport, action);
    emit viewportChanged(actionType(action));
}

void ViewState::dispatch(const SelectionAction& action) {
    m_selection = reduceSelection(m_selection, action);
    emit selectionChanged(actionType(action));
}

void ViewState::zoom(double factor) {
    dispatch(viewport_action::Zoom{factor, m_totalDuration, m_currentTime, minimumDuration});
}

void ViewState::resetView() {
    dispatch(viewport_action::Reset{m_totalDuration, m_sampleRate});
    // Only the range is dropped; the marker and a measurement survive a reset.
    dispatch(selection_action::SetRange{std::nullopt});
}

void ViewState::zoomSequence() {
    dispatch(viewport_action::ShowSequence{m_totalDuration});
}

void ViewState::shiftViewport(int direction) {
    dispatch(viewport_action::Shift{double(direction), m_totalDuration});
}

void ViewState::setViewStart(double start) {
    dispatch(viewport_action::SetStart{start});
}

void ViewState::zoomTemporalSelection() {
    if (!m_selection.temporalSelection) {
        return;
    }
    // A copy, because the dispatches below run slots that may change m_selection, and clearMarks
    // empties it at the end.
    const TemporalSelection s = *m_selection.temporalSelection;
    dispatch(viewport_action::SetTime{s.start, s.end - s.start});
    // A band of no height would leave the viewport without a frequency span, so then only the time
    // is zoomed.
    if (s.hasBand() && *s.frequencyMax > *s.frequencyMin) {
        dispatch(viewport_action::SetFrequencies{*s.frequencyMin, *s.frequencyMax});
    }
    clearMarks();
}

void ViewState::clearMarks() {
    clearSelectionAndMarker();
    clearMeasurement();
}

void ViewState::clearSelectionAndMarker() {
    // Each part is tested first, so nothing is signalled when there is nothing to clear. The
    // selected channel is kept.
    if (m_selection.temporalSelection) {
        dispatch(selection_action::SetRange{std::nullopt});
    }
    if (m_selection.selectionMarker) {
        dispatch(selection_action::SetMarker{std::nullopt});
    }
}

void ViewState::clearMeasurement() {
    InteractionState next = m_interaction;
    next.measurementStart.reset();
    next.measurementEnd.reset();
    next.measurementGraph.reset();
    setInteraction(next);
}

void ViewState::selectMode(PointerMode mode) {
    // Must come before the copy below: clearMarks changes m_interaction, and a copy taken earlier
    // would bring the old measurement back.
    clearMarks();
    InteractionState next = m_interaction;
    next.mode = mode;
    next.selectionTooltip.reset();
    next.drag.reset();
    // A frame may still be scheduled; without a pending drag, commitPendingDrag only resets its
    // flag.
    m_pendingDrag.reset();
    setInteraction(next);
}

void ViewState::setShownGraphs(bool spectrogram, bool waveform) {
    InteractionState next = m_interaction;
    next.showSpectrogram = spectrogram;
    next.showWaveform = waveform;
    setInteraction(next);
}

GraphPoint ViewState::pointAt(const GraphPointer& pointer) const {
    const double width = pointer.boxSize.width();
    const double height = pointer.boxSize.height();
    GraphPoint point;
    // With a view starting at 2 s and lasting 4 s, x = 200 in a box 800 wide gives 2 + 0.25 * 4 =
    // 3 s. The time is not clamped, so a pointer outside the box gives a time outside the view. A
    // box without width gives the view's start.
    point.time = m_viewport.start + (width > 0 ? pointer.position.x() / width : 0.0) * m_viewport.duration;
    if (pointer.graph == GraphKind::Spectrogram) {
        // The top of the box is the highest frequency. The ratio is clamped just below 1, so a
        // pointer at or under the bottom edge stays a hair above frequencyMin.
        const double r = clamp(height > 0 ? pointer.position.y() / height : 0.0, 0.0, 0.999999);
        point.frequency = m_viewport.frequencyMax - r * (m_viewport.frequencyMax - m_viewport.frequencyMin);
    }
    return point;
}

void ViewState::setPlayhead(double time, bool shown) {
    if (time == m_currentTime && shown == m_playheadShown) {
        return;
    }
    m_currentTime = time;
    m_playheadShown = shown;
    emit playbackDisplayChanged();
}

void ViewState::setHeterodyne(std::optional<double> frequency) {
    if (frequency == m_heterodyne) {
        return;
    }
    m_heterodyne = frequency;
    // Switching the heterodyne off also ends its drag, so switching it on again does not resume
    // tuning without a new press.
    if (!frequency) {
        m_heterodyneDragging = false;
    }
    emit playbackDisplayChanged();
}

void ViewState::goToSequenceBoundary(bool end) {
    const double time = end ? m_totalDuration : 0.0;
    emit seekRequested(time);
    dispatch(selection_action::SetMarker{time});
    if (m_selection.temporalSelection) {
        dispatch(selection_action::SetRange{std::nullopt});
    }
    // At the end, the view is moved so that its right edge meets the end of the sequence: 10 s
    // with a 4 s view starts at 6. A view longer than the sequence starts at 0.
    setViewStart(end ? std::max(0.0, m_totalDuration - m_viewport.duration) : 0.0);
}

bool ViewState::wheel(const GraphPointer& pointer, bool up, bool shift) {
    // False tells the caller that the wheel was not used here; true means it went to the
    // heterodyne.
    if (!m_heterodyne || pointer.graph != GraphKind::Spectrogram) {
        return false;
    }
    emit heterodyneWheeled(up, shift, m_viewport.frequencyMax);
    return true;
}

void ViewState::pointerDown(const GraphPointer& pointer) {
    const GraphPoint point = pointAt(pointer);
    // Tuning comes before any selecting or measuring, and it starts no drag, so the interaction
    // state stays as it was.
    if (m_heterodyne && pointer.graph == GraphKind::Spectrogram) {
        m_heterodyneDragging = true;
        emit heterodyneTuned(point.frequency.value_or(0.0));
        return;
    }
    InteractionState next = m_interaction;
    if (next.mode == PointerMode::Measure) {
        // This changes m_selection, not m_interaction, so it does not outdate the copy already
        // held in next.
        clearSelectionAndMarker();
        next.measurementStart = point;
        next.measurementEnd.reset();
        next.measurementGraph = pointer.graph;
    }
    // Start and current position are equal at first, so the drag has no extent until the pointer
    // moves.
    next.drag = DragState{pointer.graph,        pointer.channel,      DragState::Kind::Create,
                          pointer.position.x(), pointer.position.y(), pointer.position.x(),
                          pointer.position.y(), point.time,           point.time};
    m_pendingDrag.reset();
    setInteraction(next);
}

void ViewState::handleDown(const GraphPointer& pointer, DragState::Kind boundary) {
    if (!m_selection.temporalSelection || boundary == DragState::Kind::Create) {
        return;
    }
    const TemporalSelection& s = *m_selection.temporalSelection;
    // The opposite boundary becomes the drag's origin, so pointerUp can treat a moved edge like a
    // new selection. For a range from 2 to 5 s, dragging the start fixes 5; in a view from 0 to 10
    // s, 1000 pixels wide, startX is 500.
    const double fixed = boundary == DragState::Kind::Start ? s.end : s.start;
    const double width = pointer.boxSize.width();
    DragState drag;
    drag.graph = pointer.graph;
    drag.channel = pointer.channel;
    drag.kind = boundary;
    drag.startTime = fixed;
    drag.startX = m_viewport.duration > 0 ? (fixed - m_viewport.start) / m_viewport.duration * width : 0.0;
    // A boundary drag spans the full height, as only its time matters; pointerUp takes the band
    // from the existing selection.
    drag.startY = 0.0;
    drag.currentX = pointer.position.x();
    drag.currentY = pointer.boxSize.height();
    drag.currentTime = pointAt(pointer).time;
    InteractionState next = m_interaction;
    next.drag = drag;
    m_pendingDrag.reset();
    setInteraction(next);
}

std::optional<DragState::Kind> ViewState::handleAt(const GraphPointer& pointer) const {
    const auto& s = m_selection.temporalSelection;
    // Written as a negated comparison so that a NaN duration is refused too, before xOf divides by
    // it.
    if (!s || m_interaction.drag || !coversLane(*s, pointer.channel) || !(m_viewport.duration > 0)) {
        return std::nullopt;
    }
    // While the heterodyne listens, a press on the spectrogram tunes it, even on a selection's edge.
    if (m_heterodyne && pointer.graph == GraphKind::Spectrogram) {
        return std::nullopt;
    }
    const double width = pointer.boxSize.width();
    const auto xOf = [&](double t) { return (t - m_viewport.start) / m_viewport.duration * width; };
    // A selection with a band can be grabbed only within its height. In a view from 0 to 20,000
    // Hz, 400 pixels high, an upper limit of 15,000 Hz puts the top at 100.
    if (pointer.graph == GraphKind::Spectrogram && s->hasBand()) {
        const double span = m_viewport.frequencyMax - m_viewport.frequencyMin;
        const double height = pointer.boxSize.height();
        const double top = span > 0 ? (m_viewport.frequencyMax - *s->frequencyMax) / span * height : 0.0;
        const double bottom =
            span > 0 ? (m_viewport.frequencyMax - *s->frequencyMin) / span * height : height;
        if (pointer.position.y() < top || pointer.position.y() > bottom) {
            return std::nullopt;
        }
    }
    const double half = handleHitWidth / 2.0;
    // The end is tested first, so when a narrow selection has both edges within reach, the end is
    // the one grabbed.
    if (std::abs(pointer.position.x() - xOf(s->end)) <= half) {
        return DragState::Kind::End;
    }
    if (std::abs(pointer.position.x() - xOf(s->start)) <= half) {
        return DragState::Kind::Start;
    }
    return std::nullopt;
}

void ViewState::pointerMove(const GraphPointer& pointer) {
    const GraphPoint point = pointAt(pointer);
    InteractionState next = m_interaction;
    next.hoverPoint = point;
    next.selectionTooltip = SelectionTooltip{pointer.windowPosition, point};
    // Hover and tooltip are updated at once on every move; only the drag waits for the next frame.
    setInteraction(next);
    if (m_heterodyne && pointer.graph == GraphKind::Spectrogram) {
        if (m_heterodyneDragging) {
            emit heterodyneTuned(point.frequency.value_or(0.0));
        }
        return;
    }
    if (m_interaction.drag && sameGraph(*m_interaction.drag, pointer)) {
        DragState pending = *m_interaction.drag;
        pending.currentX = pointer.position.x();
        pending.currentY = pointer.position.y();
        pending.currentTime = point.time;
        // Later moves overwrite the pending drag, so a burst of moves between two frames ends in
        // one update with the latest position.
        m_pendingDrag = pending;
        if (!m_frameScheduled) {
            m_frameScheduled = true;
            // The callback holds a QPointer, so a frame that runs after this object is gone does
            // nothing.
            m_scheduleFrame([self = QPointer<ViewState>(this)] {
                if (self) {
                    self->commitPendingDrag();
                }
            });
        }
    }
}

void ViewState::commitPendingDrag() {
    // Cleared first, so that the next move can schedule a frame even if there is nothing to commit
    // now.
    m_frameScheduled = false;
    // The drag may have ended since the frame was scheduled; committing then would revive it.
    if (m_pendingDrag && m_interaction.drag) {
        InteractionState next = m_interaction;
        next.drag = *m_pendingDrag;
        m_pendingDrag.reset();
        setInteraction(next);
    }
}

void ViewState::pointerUp(const GraphPointer& pointer) {
    if (m_heterodyne && pointer.graph == GraphKind::Spectrogram) {
        m_heterodyneDragging = false;
        return;
    }
    if (!m_interaction.drag || !sameGraph(*m_interaction.drag, pointer)) {
        return;
    }
    const DragState drag = *m_interaction.drag;
    const double width = pointer.boxSize.width();
    const double height = pointer.boxSize.height();
    // The release position is used directly, not the last committed frame, and is clamped so that
    // a release outside the box ends at its edge.
    const double x = clamp(pointer.position.x(), 0.0, width);
    const double y = clamp(pointer.position.y(), 0.0, height);
    // Ordering the ends makes a drag to the left work like one to the right, and lets a moved
    // boundary cross the fixed one: start and end then swap roles.
    const double x0 = std::max(0.0, std::min(drag.startX, x));
    const double x1 = std::min(width, std::max(drag.startX, x));
    const double y0 = std::max(0.0, std::min(drag.startY, y));
    const double y1 = std::min(height, std::max(drag.startY, y));

    // A movement within the tolerance selects nothing and leaves any existing range as it is; the
    // press then counts as a click.
    if (x1 - x0 > clickTolerance && width > 0) {
        TemporalSelection selection;
        // With a view from 2 to 6 s in a box 800 wide, a drag from x = 600 back to 200 gives x0 =
        // 200 and x1 = 600, hence a range from 3 to 5 s.
        selection.start = m_viewport.start + x0 / width * m_viewport.duration;
        selection.end = selection.start + (x1 - x0) / width * m_viewport.duration;
        selection.channel = drag.channel;
        const Viewport& v = m_viewport;
        if (drag.kind != DragState::Kind::Create) {
            // Moving a time boundary keeps the band the selection already had.
            if (m_selection.temporalSelection && m_selection.temporalSelection->hasBand()) {
                selection.frequencyMin = m_selection.temporalSelection->frequencyMin;
                selection.frequencyMax = m_selection.temporalSelection->frequencyMax;
            }
        } else if (m_interaction.mode == PointerMode::Measure && drag.graph == GraphKind::Spectrogram) {
            const double span = v.frequencyMax - v.frequencyMin;
            // In measure mode a nearly horizontal drag takes the whole visible frequency range
            // instead of a band too thin to use.
            if (y1 - y0 > clickTolerance && height > 0) {
                // Frequency falls as y grows, so the lower end of the drag, y1, gives the minimum.
                selection.frequencyMin =
                    clamp(v.frequencyMax - y1 / height * span, v.frequencyMin, v.frequencyMax);
                selection.frequencyMax =
                    clamp(v.frequencyMax - y0 / height * span, v.frequencyMin, v.frequencyMax);
            } else {
                selection.frequencyMin = v.frequencyMin;
                selection.frequencyMax = v.frequencyMax;
            }
        }
        dispatch(selection_action::SetRange{selection});
        if (m_selection.selectionMarker) {
            dispatch(selection_action::SetMarker{std::nullopt});
        }
        // The click that follows this release would otherwise clear the new range; click consumes
        // the flag.
        m_suppressClick = true;
    }
    // Copied after the dispatches, so that changes their slots make to the interaction state are
    // not overwritten.
    InteractionState next = m_interaction;
    next.drag.reset();
    m_pendingDrag.reset();
    setInteraction(next);
}

void ViewState::click(const GraphPointer& pointer) {
    // Checked before anything else and used up at once, so exactly one click is swallowed whatever
    // the mode or graph.
    if (m_suppressClick) {
        m_suppressClick = false;
        return;
    }
    if (m_heterodyne && pointer.graph == GraphKind::Spectrogram) {
        return; // the spectrogram tunes while the heterodyne listens: no seek, no marker
    }
    const GraphPoint point = pointAt(pointer);
    if (m_interaction.mode == PointerMode::Navigate) {
        dispatch(selection_action::SetChannel{pointer.channel});
        // The selector, when set, is asked first. If it returns true, only the seek follows, and
        // neither range nor marker is touched here, so what it selected stays.
        if (m_clickSelector && m_clickSelector(point.time, pointer.channel)) {
            emit seekRequested(point.time);
            return;
        }
        if (m_selection.temporalSelection) {
            dispatch(selection_action::SetRange{std::nullopt});
        }
        // A plain click replaces the range with a marker at the clicked time and seeks there.
        dispatch(selection_action::SetMarker{point.time});
        emit seekRequested(point.time);
        return;
    }
    // In measure mode a click starts a new measurement: the old end is dropped and playback is not
    // moved.
    clearSelectionAndMarker();
    InteractionState next = m_interaction;
    next.measurementStart = point;
    next.measurementEnd.reset();
    next.measurementGraph = pointer.graph;
    setInteraction(next);
}

void ViewState::pointerLeave(GraphKind graph) {
    if (graph == GraphKind::Spectrogram) {
        // Leaving the spectrogram ends tuning, so coming back with no new press does not change
        // the frequency.
        m_heterodyneDragging = false;
    }
    InteractionState next = m_interaction;
    // Only the tooltip goes; the hover point stays, so the readout keeps the last values, and a
    // drag in progress is not cancelled.
    next.selectionTooltip.reset();
    setInteraction(next);
}

void ViewState::requestContextMenu(const GraphPointer& pointer) {
    InteractionState next = m_interaction;
    // The menu is requested through the state: it stays set until closeContextMenu, and an
    // identical request made meanwhile signals nothing.
    next.contextMenu = ContextMenuRequest{pointer.windowPosition, pointer.graph, pointer.channel};
    setInteraction(next);
}

void ViewState::closeContextMenu() {
    InteractionState next = m_interaction;
    next.contextMenu.reset();
    setInteraction(next);
}

} // namespace kolibra
