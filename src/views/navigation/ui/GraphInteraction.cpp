/*
 * Connects graph panels to the shared view state in both directions. Mouse and wheel events on an
 * attached panel are caught by an event filter, turned into positions relative to the plot box and
 * handed to the view, which decides what they mean. When the view signals a change, all attached
 * panels are repainted, and their overlay callback draws selection, marker, playhead, heterodyne
 * line and measurement from the view's current values. Panels have to be attached first, and
 * detaching removes both the filter and the callback.
 */
#include "views/navigation/ui/GraphInteraction.h"

#include "audio/HeterodyneTuning.h"
#include "views/navigation/DisplayFormat.h"
#include "views/navigation/MeasurementReadout.h"
#include "views/navigation/ViewState.h"
#include "views/render/OverlayGeometry.h"
#include "views/render/ui/GraphPanel.h"

#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

namespace kolibra {

namespace {

const QColor markerColour("#197ca0");
const QColor crossColour("#d92d20");
const QColor playheadColour("#d92d20");
const QColor heterodyneColour("#e17821");
const QColor heterodyneTextColour("#8b430c");
const QColor heterodyneLabelColour("#fff5e8");
constexpr double crossSize = 23.0;
// Only the painted width; the area that reacts to the pointer is ViewState::handleHitWidth, which
// is wider.
constexpr double handleWidth = 4.0;

// Used for measuring as well as drawing, so the computed tooltip size matches the text painted in
// it.
QFont tooltipFont(bool bold) {
    QFont font;
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    return font;
}

} // namespace

GraphInteraction::GraphInteraction(ViewState& view, QObject* parent) : QObject(parent), m_view(view) {
    connect(&m_view, &ViewState::viewportChanged, this, &GraphInteraction::repaintAll);
    connect(&m_view, &ViewState::selectionChanged, this, &GraphInteraction::repaintAll);
    connect(&m_view, &ViewState::interactionChanged, this, &GraphInteraction::repaintAll);
    connect(&m_view, &ViewState::playbackDisplayChanged, this, &GraphInteraction::repaintAll);
}

void GraphInteraction::attach(GraphPanel* panel, GraphKind kind, int channel) {
    // Taken before the push, the size is the index the new entry is about to get.
    m_index.insert(panel, m_graphs.size());
    m_graphs.push_back({panel, kind, channel});
    // Without tracking, Qt sends move events only while a button is held, and hovering would go
    // unnoticed.
    panel->setMouseTracking(true);
    panel->installEventFilter(this);
    panel->setContextMenuPolicy(Qt::DefaultContextMenu);
    panel->setCursor(Qt::CrossCursor);
    const std::size_t index = m_graphs.size() - 1;
    // The callback holds an index because a pointer to the entry might not survive later
    // additions. The bounds test covers a paint that comes after the list was emptied.
    panel->setOverlayPainter([this, index](QPainter& painter, const QRectF& box) {
        if (index < m_graphs.size()) {
            paintOverlays(m_graphs[index], painter, box);
        }
    });
}

void GraphInteraction::detachAll() {
    for (const Attached& graph : m_graphs) {
        if (graph.panel) {
            // Panels that still exist must let go of this object, since their overlay callback
            // captures it.
            graph.panel->removeEventFilter(this);
            graph.panel->setOverlayPainter({});
        }
    }
    // Both containers are emptied together: an index left in the map would point past the end of
    // the list.
    m_graphs.clear();
    m_index.clear();
}

// The result points into m_graphs, so it is for immediate use and not to be kept across attach or
// detachAll.
const GraphInteraction::Attached* GraphInteraction::find(QObject* watched) const {
    // Every event of every panel passes here: a lookup by address keeps many lanes from costing the
    // square of their number.
    const auto found = m_index.constFind(watched);
    if (found == m_index.constEnd() || m_graphs[found.value()].panel != watched) {
        return nullptr; // a panel destroyed since, whose address was given to another object
    }
    return &m_graphs[found.value()];
}

GraphPointer GraphInteraction::pointerFor(const Attached& graph, QPointF panelPosition) const {
    const QRectF box = graph.panel->boxRect();
    GraphPointer pointer;
    pointer.graph = graph.kind;
    pointer.channel = graph.channel;
    // Relative to the plot box and not limited to it: with the box at (40, 10), panel position
    // (30, 60) gives (-10, 50). Drags that leave the box produce such values.
    pointer.position = panelPosition - box.topLeft();
    pointer.boxSize = box.size();
    pointer.windowPosition = graph.panel->mapTo(graph.panel->window(), panelPosition);
    return pointer;
}

void GraphInteraction::updateCursor(const Attached& graph, QPointF panelPosition) {
    const bool overHandle = m_view.handleAt(pointerFor(graph, panelPosition)).has_value();
    // During the drag of a boundary the resize cursor stays even when the pointer runs ahead of
    // the handle. A drag that creates a selection keeps the cross.
    graph.panel->setCursor(overHandle || (m_view.interaction().drag &&
                                          m_view.interaction().drag->kind != DragState::Kind::Create)
                               ? Qt::SizeHorCursor
                               : Qt::CrossCursor);
}

// Returning true keeps an event from the panel, returning false lets the panel see it too. Objects
// that are not attached go to the base class.
bool GraphInteraction::eventFilter(QObject* watched, QEvent* event) {
    const Attached* graph = find(watched);
    if (!graph || !graph->panel) {
        return QObject::eventFilter(watched, event);
    }
    const QRectF box = graph->panel->boxRect();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // Qt sends a double-click event in place of the second press. Treating it as a press gives the
    // second release a matching start; otherwise that release would be ignored.
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !box.contains(mouse->position())) {
            return false;
        }
        const GraphPointer pointer = pointerFor(*graph, mouse->position());
        // Handles come first, so a press on one moves the boundary instead of starting a new
        // gesture.
        if (const auto boundary = m_view.handleAt(pointer)) {
            m_view.handleDown(pointer, *boundary);
        } else {
            m_view.pointerDown(pointer);
        }
        // Remembers which panel owns the gesture; moves and the release are judged against it.
        m_pressed = graph->panel;
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const bool dragging = m_pressed == graph->panel;
        // A gesture begun here goes on outside the plot box. Without one, the margins around the
        // box count as having left the graph.
        if (dragging || box.contains(mouse->position())) {
            m_view.pointerMove(pointerFor(*graph, mouse->position()));
            // Comes after pointerMove so that the cursor reflects the drag as the view now has it.
            updateCursor(*graph, mouse->position());
        } else {
            m_view.pointerLeave(graph->kind);
        }
        return dragging;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Releasing another button in mid-drag leaves the gesture running.
        if (mouse->button() != Qt::LeftButton || m_pressed != graph->panel) {
            return false;
        }
        m_pressed.clear();
        const GraphPointer pointer = pointerFor(*graph, mouse->position());
        // The gesture is ended before the click is reported. The distance travelled is not checked
        // here, so a long drag that ends on the panel is also followed by a click call.
        m_view.pointerUp(pointer);
        // A click is a release on the widget that took the press.
        if (graph->panel->rect().contains(mouse->position().toPoint())) {
            m_view.click(pointer);
        }
        return true;
    }
    case QEvent::Leave:
        m_view.pointerLeave(graph->kind);
        return false;
    case QEvent::ContextMenu: {
        auto* menu = static_cast<QContextMenuEvent*>(event);
        // The margins open no menu, yet the event is consumed there as well.
        if (box.contains(menu->pos())) {
            m_view.requestContextMenu(pointerFor(*graph, menu->pos()));
        }
        return true; // the platform's menu is suppressed on the graphs
    }
    case QEvent::Wheel: {
        // Without heterodyne listening the wheel does nothing on the graphs, and never scrolls the page.
        auto* wheel = static_cast<QWheelEvent*>(event);
        const int delta = wheel->angleDelta().y();
        // A purely horizontal movement does not reach the view, though it is still consumed below.
        if (delta != 0 || wheel->angleDelta().x() == 0) {
            m_view.wheel(pointerFor(*graph, wheel->position()), delta > 0,
                         wheel->modifiers().testFlag(Qt::ShiftModifier));
        }
        // Qt offers a wheel event to the parent widget unless it is both accepted and reported as
        // handled. The view's answer is not consulted, so the page stays still either way.
        event->accept();
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}

// Later drawing covers earlier drawing: the underlay lies at the bottom, the measurement tooltip
// on top. The geometry helpers answer in fractions of the plot box, or with nothing when there is
// nothing to draw.
void GraphInteraction::paintOverlays(const Attached& graph, QPainter& painter, const QRectF& box) const {
    OverlayInputs in;
    in.viewport = m_view.viewport();
    in.selection = m_view.selection();
    in.interaction = m_view.interaction();
    in.graph = graph.kind;
    in.channel = graph.channel;
    in.boxSize = box.size();
    // Scales fractions to panel coordinates: with the box's left at 40 and a width of 800, a
    // fraction of 0.25 lands at 240.
    const auto toBox = [&](const QRectF& fraction) {
        return QRectF(box.left() + fraction.left() * box.width(), box.top() + fraction.top() * box.height(),
                      fraction.width() * box.width(), fraction.height() * box.height());
    };

    painter.save();
    painter.setClipRect(box);
    if (m_underlay) {
        // The underlay gets its own saved state, so a pen, transform or clip it sets does not
        // affect the overlays that follow.
        painter.save();
        m_underlay(painter, box, graph.kind, graph.channel);
        painter.restore();
    }
    if (const auto fraction = selectionBoxFraction(in)) {
        // White combined by difference: the box inverts what lies below, readable on any palette.
        const QRectF rect = toBox(fraction->intersected(QRectF(0, 0, 1, 1)));
        painter.setCompositionMode(QPainter::CompositionMode_Difference);
        painter.fillRect(rect, Qt::white);
        painter.setPen(QPen(Qt::white, 1));
        painter.setBrush(Qt::NoBrush);
        // The half-pixel inset centres the one-pixel pen on whole pixels. Drawn in difference mode
        // over the inverted fill, the outline inverts it back and shows the original colours.
        painter.drawRect(rect.adjusted(0.5, 0.5, -0.5, -0.5));
        // Everything below needs normal blending; left in difference mode, the handles and lines
        // would come out inverted.
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    if (const auto span = handleSpan(in)) {
        // Relies on handleSpan giving a span only when there is a temporal selection.
        const auto& s = *in.selection.temporalSelection;
        const double top = box.top() + span->top * box.height();
        // A very narrow band still gets a visible handle: 0.001 of a 300-pixel box would be 0.3
        // pixels and is raised to 1.
        const double height = std::max(1.0, (span->bottom - span->top) * box.height());
        painter.setPen(QPen(QColor(255, 255, 255, 230), 1));
        painter.setBrush(markerColour);
        for (const double t : {s.start, s.end}) {
            // Each boundary is tested by itself, so one handle can be drawn while the other has no
            // place in the window.
            if (const auto x = timeFraction(in.viewport, t)) {
                const double px = box.left() + *x * box.width();
                painter.drawRoundedRect(QRectF(px - handleWidth / 2, top, handleWidth, height), 2, 2);
            }
        }
    }
    if (const auto x = markerFraction(in)) {
        // Rounding down to a whole position keeps the line one crisp column: 306.6 becomes 306.
        const double px = std::floor(box.left() + *x * box.width());
        painter.fillRect(QRectF(px, box.top(), 1, box.height()), markerColour);
    }
    if (m_view.playheadShown()) {
        if (const auto x = timeFraction(in.viewport, m_view.playheadTime())) {
            const double px = std::floor(box.left() + *x * box.width());
            // A translucent band three pixels wide, with the solid playhead in its middle column.
            painter.fillRect(QRectF(px - 1, box.top(), 3, box.height()), QColor(217, 45, 32, 60));
            painter.fillRect(QRectF(px, box.top(), 1, box.height()), playheadColour);
        }
    }
    if (const auto beat = m_view.heterodyneFrequency(); beat && graph.kind == GraphKind::Spectrogram) {
        const double factor = m_view.interpretationFactor();
        // The helper takes the beat in real Hz along with the factor, and answers in percent from
        // the top: 25 in a box 300 high is 75 pixels down.
        const double top = box.top() + heterodyneMarkerTopPercent(*beat, factor, in.viewport.frequencyMin,
                                                                  in.viewport.frequencyMax) /
                                           100.0 * box.height();
        painter.fillRect(QRectF(box.left(), top, box.width(), 2), heterodyneColour);
        // Dividing by the factor turns real Hz into file frequency, the unit displayFrequency is
        // given here: a beat of 40000 with factor 10 is passed as 4000.
        const QString label = displayFrequency(*beat / factor, factor);
        QFont font = tooltipFont(true);
        font.setPixelSize(9);
        const QFontMetricsF metrics(font);
        // The tag's lower edge meets the line and its right edge stays 2 pixels inside the box.
        // For a label 40 wide it starts 50 from the right and is 48 wide.
        const QRectF tag(box.right() - metrics.horizontalAdvance(label) - 10, top - metrics.height() - 2,
                         metrics.horizontalAdvance(label) + 8, metrics.height() + 2);
        painter.fillRect(tag, heterodyneLabelColour);
        painter.setFont(font);
        painter.setPen(heterodyneTextColour);
        painter.drawText(tag, Qt::AlignCenter, label);
    }
    if (const auto cross = measurementCrossFraction(in)) {
        const QPointF centre(box.left() + cross->x() * box.width(), box.top() + cross->y() * box.height());
        painter.setPen(QPen(crossColour, 1));
        painter.drawLine(QPointF(centre.x() - crossSize / 2, centre.y()),
                         QPointF(centre.x() + crossSize / 2, centre.y()));
        painter.drawLine(QPointF(centre.x(), centre.y() - crossSize / 2),
                         QPointF(centre.x(), centre.y() + crossSize / 2));

        // Reads the measurement without a test, so a cross position must imply that a measurement
        // exists.
        const auto [timeText, frequencyText] =
            measurementTooltipText(*in.interaction.measurementStart, m_view.interpretationFactor());
        // The time is drawn plain and the frequency bold, so each is measured in its own weight.
        const QFontMetricsF plain(tooltipFont(false));
        const QFontMetricsF bold(tooltipFont(true));
        const double gap = frequencyText.isEmpty() ? 0.0 : 6.0;
        // The 14 is the 7-pixel padding on both sides used for the text area below; the two must
        // change together. Texts of 50 and 60 give 50 + 6 + 60 + 14 = 130, which leaves 116 for
        // the text.
        const QSizeF size(plain.horizontalAdvance(timeText) + gap + bold.horizontalAdvance(frequencyText) +
                              14,
                          plain.height() + 8);
        const QPointF corner =
            placeMeasurementTooltip(centre - box.topLeft(), size, box.size()) + box.topLeft();
        const QRectF tip(corner, size);
        painter.setPen(QPen(QColor("#d0d9e0"), 1));
        painter.setBrush(QColor(255, 255, 255, 240));
        painter.drawRoundedRect(tip.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        painter.setPen(QColor("#1f2d3a"));
        painter.setFont(tooltipFont(false));
        QRectF text = tip.adjusted(7, 0, -7, 0);
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, timeText);
        if (!frequencyText.isEmpty()) {
            painter.setFont(tooltipFont(true));
            // Both texts share one rectangle from opposite ends, and the gap in the width keeps
            // them apart.
            painter.drawText(text, Qt::AlignRight | Qt::AlignVCenter, frequencyText);
        }
    }
    painter.restore();
}

// One underlay serves all panels and is told the graph kind and channel each time. An empty
// function removes it.
void GraphInteraction::setUnderlay(Underlay underlay) {
    m_underlay = std::move(underlay);
    repaintAll();
}

void GraphInteraction::repaintAll() {
    for (const Attached& graph : m_graphs) {
        if (graph.panel) {
            // Qt queues these requests and merges them, so several view signals in a row do not
            // each cost a full paint.
            graph.panel->update();
        }
    }
}

} // namespace kolibra
