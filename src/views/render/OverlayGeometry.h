#pragma once

#include "views/navigation/Interaction.h"
#include "views/navigation/SelectionState.h"
#include "views/navigation/Viewport.h"

#include <QRectF>
#include <QSizeF>
#include <optional>

namespace kolibra {

/** Everything the overlays of one graph are drawn from. */
struct OverlayInputs {
    Viewport viewport;
    SelectionState selection;
    InteractionState interaction;
    GraphKind graph = GraphKind::Spectrogram;
    int channel = 0;
    /** The drawing box in pixels (for the free rectangle of a measure-mode drag). */
    QSizeF boxSize;
};

/** A vertical span of the box, as fractions of its height (0 at the top). */
struct VerticalSpan {
    double top = 0.0;
    double bottom = 1.0;
    bool operator==(const VerticalSpan&) const = default;
};

/** Horizontal position of time `t` as a fraction of the box width; none when the view is empty. */
std::optional<double> timeFraction(const Viewport& viewport, double t);

/** The selection box in fractions of the drawing box (the drag's span while one is in progress). */
std::optional<QRectF> selectionBoxFraction(const OverlayInputs& in);

/** The vertical extent of the selection handles: the band on a spectrogram, else the whole height. */
std::optional<VerticalSpan> handleSpan(const OverlayInputs& in);

/** The selection marker's x fraction, when it is shown on this graph. */
std::optional<double> markerFraction(const OverlayInputs& in);

/** The measurement cross's centre in fractions, when it is shown on this graph. */
std::optional<QPointF> measurementCrossFraction(const OverlayInputs& in);

/**
 * The top left corner of the measurement tooltip: up and to the left of the anchor, flipped to the
 * other side where it would leave the 4-pixel margin, and kept inside the box.
 */
QPointF placeMeasurementTooltip(QPointF anchor, QSizeF tooltip, QSizeF box);

/** The view's window on the overview track, in pixels: at least 7 wide. */
struct NavigatorWindow {
    double left = 0.0;
    double width = 0.0;
    bool operator==(const NavigatorWindow&) const = default;
};
NavigatorWindow navigatorWindow(const Viewport& viewport, double totalDuration, double trackWidth);

/** View start while the navigator window is dragged by `dx` pixels from where it was taken. */
double draggedViewStart(double startAtPress, double dx, double trackWidth, double totalDuration,
                        double viewDuration);

} // namespace kolibra
