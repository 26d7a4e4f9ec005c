/*
 * Turns the viewport, the selection and the pointer interaction into positions for a graph's
 * overlays, and also computes the navigator window and its drag. Apart from the pixel results of
 * the tooltip and navigator functions, positions are fractions of the drawing box, so they hold at
 * any box size. The functions keep no state: a result depends on the arguments alone. An empty
 * optional means there is nothing to draw, either because the item is absent or because the view
 * has no duration. A running drag takes precedence over the stored selection on the graph and
 * channel where it takes place.
 */
#include "views/render/OverlayGeometry.h"

#include <algorithm>
#include <cmath>

namespace kolibra {

namespace {

constexpr double tooltipOffset = 12.0;
constexpr double tooltipMargin = 4.0;
constexpr double minimumNavigatorWidth = 7.0;

// The lower bound is applied last, so it wins if the bounds ever cross.
double clamp(double x, double lo, double hi) {
    return std::max(lo, std::min(hi, x));
}

// A selection without a channel covers every lane.
bool coversLane(const TemporalSelection& selection, int channel) {
    return !selection.channel || *selection.channel == channel;
}

// Empty when the selection has no band; a view without a frequency range gives the full height
// instead. With 0 to 10000 Hz in view, a band of 2000 to 4000 Hz gives top 0.6 and bottom 0.8. A
// band wholly above the view collapses to zero height at the top edge.
std::optional<VerticalSpan> bandSpan(const Viewport& v, const TemporalSelection& s) {
    if (!s.hasBand()) {
        return std::nullopt;
    }
    const double span = v.frequencyMax - v.frequencyMin;
    if (!(span > 0)) {
        return VerticalSpan{};
    }
    const double top = clamp((v.frequencyMax - *s.frequencyMax) / span, 0.0, 1.0);
    const double bottom = clamp((v.frequencyMax - *s.frequencyMin) / span, 0.0, 1.0);
    return VerticalSpan{top, std::max(top, bottom)};
}

// Accepts the two times in either order and needs a positive duration, which the caller checks.
// For a view from 10 lasting 4, times 13 and 11 give 0.25 to 0.75. The horizontal range is not
// clamped, so a span that starts before the view has a negative left.
QRectF spanRect(const Viewport& v, double a, double b, VerticalSpan vertical) {
    const double d = v.duration;
    const double left = (std::min(a, b) - v.start) / d;
    const double right = (std::max(a, b) - v.start) / d;
    return QRectF(QPointF(left, vertical.top), QPointF(right, vertical.bottom));
}

} // namespace

std::optional<double> timeFraction(const Viewport& viewport, double t) {
    if (!(viewport.duration > 0)) {
        return std::nullopt;
    }
    return (t - viewport.start) / viewport.duration;
}

std::optional<QRectF> selectionBoxFraction(const OverlayInputs& in) {
    const Viewport& v = in.viewport;
    if (!(v.duration > 0)) {
        return std::nullopt;
    }
    const auto& drag = in.interaction.drag;
    const auto& selection = in.selection.temporalSelection;
    // A drag on another graph or channel does not count here, so this lane falls through to its
    // stored selection.
    const bool onThisGraph = drag && drag->graph == in.graph && drag->channel == in.channel;
    if (onThisGraph) {
        // A drag that is not creating a selection keeps the stored band visible on the spectrogram
        // while its times change.
        if (drag->kind != DragState::Kind::Create) {
            VerticalSpan vertical;
            if (in.graph == GraphKind::Spectrogram && selection) {
                vertical = bandSpan(v, *selection).value_or(VerticalSpan{});
            }
            return spanRect(v, drag->startTime, drag->currentTime, vertical);
        }
        // This rectangle is free in both directions, so it comes from pixel positions instead of
        // times. Dragging up or left gives negative sizes, which normalized() turns round.
        if (in.interaction.mode == PointerMode::Measure && in.graph == GraphKind::Spectrogram) {
            const double w = in.boxSize.width();
            const double h = in.boxSize.height();
            if (!(w > 0) || !(h > 0)) {
                return std::nullopt;
            }
            return QRectF(QPointF(drag->startX / w, drag->startY / h),
                          QPointF(drag->currentX / w, drag->currentY / h))
                .normalized();
        }
        return spanRect(v, drag->startTime, drag->currentTime, VerticalSpan{});
    }
    if (selection && coversLane(*selection, in.channel)) {
        VerticalSpan vertical;
        if (in.graph == GraphKind::Spectrogram) {
            vertical = bandSpan(v, *selection).value_or(VerticalSpan{});
        }
        return spanRect(v, selection->start, selection->end, vertical);
    }
    return std::nullopt;
}

std::optional<VerticalSpan> handleSpan(const OverlayInputs& in) {
    const auto& selection = in.selection.temporalSelection;
    // Any drag hides the handles, even one on another graph or lane.
    if (!selection || in.interaction.drag || !coversLane(*selection, in.channel) ||
        !(in.viewport.duration > 0)) {
        return std::nullopt;
    }
    if (in.graph == GraphKind::Spectrogram) {
        return bandSpan(in.viewport, *selection).value_or(VerticalSpan{});
    }
    return VerticalSpan{};
}

std::optional<double> markerFraction(const OverlayInputs& in) {
    const auto& marker = in.selection.selectionMarker;
    const auto& channel = in.selection.selectionChannel;
    // A marker without a channel shows on every lane.
    if (!marker || (channel && *channel != in.channel)) {
        return std::nullopt;
    }
    return timeFraction(in.viewport, *marker);
}

std::optional<QPointF> measurementCrossFraction(const OverlayInputs& in) {
    const InteractionState& i = in.interaction;
    // The cross exists only between the first and the second measuring point.
    if (!i.measurementStart || i.measurementEnd || i.measurementGraph != in.graph) {
        return std::nullopt;
    }
    const std::optional<double> x = timeFraction(in.viewport, i.measurementStart->time);
    if (!x) {
        return std::nullopt;
    }
    const Viewport& v = in.viewport;
    // Without a usable frequency the cross sits at half height, as it does on an oscillogram.
    double y = 0.5;
    if (in.graph == GraphKind::Spectrogram && i.measurementStart->frequency &&
        v.frequencyMax > v.frequencyMin) {
        y = (v.frequencyMax - *i.measurementStart->frequency) / (v.frequencyMax - v.frequencyMin);
    }
    return QPointF(*x, y);
}

QPointF placeMeasurementTooltip(QPointF anchor, QSizeF tooltip, QSizeF box) {
    // Each axis is placed separately, so the tooltip can flip horizontally and stay above the
    // anchor. With size 50 and limit 300, an anchor at 100 gives 38; an anchor at 40 would give
    // -22, so it flips to 52.
    const auto place = [](double a, double size, double limit) {
        double p = a - tooltipOffset - size;
        if (p < tooltipMargin) {
            p = a + tooltipOffset;
        }
        // The margin is the outer bound: a tooltip larger than the box starts at 4 and runs over
        // the far edge.
        return std::max(tooltipMargin, std::min(p, limit - size - tooltipMargin));
    };
    return QPointF(place(anchor.x(), tooltip.width(), box.width()),
                   place(anchor.y(), tooltip.height(), box.height()));
}

NavigatorWindow navigatorWindow(const Viewport& viewport, double totalDuration, double trackWidth) {
    // Without a total duration the window fills the track; without a track it has no width.
    if (!(totalDuration > 0) || !(trackWidth > 0)) {
        return {0.0, trackWidth > 0 ? trackWidth : 0.0};
    }
    // On a 400 pixel track for 120 seconds, a view starting at 30 has its left edge at 100. A one
    // second view would be 3.3 pixels wide and is widened to 7.
    const double left = clamp(viewport.start / totalDuration, 0.0, 1.0) * trackWidth;
    const double width =
        std::max(minimumNavigatorWidth, clamp(viewport.duration / totalDuration, 0.0, 1.0) * trackWidth);
    return {left, width};
}

double draggedViewStart(double startAtPress, double dx, double trackWidth, double totalDuration,
                        double viewDuration) {
    if (!(trackWidth > 0)) {
        return startAtPress;
    }
    // dx is the whole distance since the press, not a step since the last move, because it is
    // added to the start at the press. On a 400 pixel track for 120 seconds, 50 pixels move the
    // view by 15 seconds. A view longer than the total stays at 0.
    return clamp(startAtPress + dx / trackWidth * totalDuration, 0.0,
                 std::max(0.0, totalDuration - viewDuration));
}

} // namespace kolibra
