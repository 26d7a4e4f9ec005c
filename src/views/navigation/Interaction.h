#pragma once

#include <QPointF>
#include <QSizeF>
#include <optional>

namespace kolibra {

enum class GraphKind { Spectrogram, Waveform };
enum class PointerMode { Navigate, Measure };

/** A point on a graph: a time, and a frequency over a spectrogram (file units). */
struct GraphPoint {
    double time = 0.0;
    std::optional<double> frequency;
    bool operator==(const GraphPoint&) const = default;
};

/** A gesture in progress: a new selection ("create") or one of its boundaries ("start", "end"). */
struct DragState {
    enum class Kind { Create, Start, End };

    GraphKind graph = GraphKind::Spectrogram;
    int channel = 0;
    Kind kind = Kind::Create;
    // Pixels relative to the graph's drawing box.
    double startX = 0.0;
    double startY = 0.0;
    double currentX = 0.0;
    double currentY = 0.0;
    double startTime = 0.0;
    double currentTime = 0.0;
    bool operator==(const DragState&) const = default;
};

struct SelectionTooltip {
    QPointF windowPosition;
    GraphPoint point;
    bool operator==(const SelectionTooltip&) const = default;
};

struct ContextMenuRequest {
    QPointF windowPosition;
    GraphKind graph = GraphKind::Spectrogram;
    int channel = 0;
    bool operator==(const ContextMenuRequest&) const = default;
};

/** What the pointer is doing on the graphs and what it has marked there. */
struct InteractionState {
    PointerMode mode = PointerMode::Navigate;
    bool showSpectrogram = true;
    bool showWaveform = false;
    std::optional<DragState> drag;
    std::optional<GraphPoint> hoverPoint;
    std::optional<GraphPoint> measurementStart;
    std::optional<GraphPoint> measurementEnd;
    std::optional<GraphKind> measurementGraph;
    std::optional<SelectionTooltip> selectionTooltip;
    std::optional<ContextMenuRequest> contextMenu;
    bool operator==(const InteractionState&) const = default;
};

/** Where a pointer event happened: which graph of which lane, and where in its drawing box. */
struct GraphPointer {
    GraphKind graph = GraphKind::Spectrogram;
    int channel = 0;
    /** Relative to the drawing box's top left corner. */
    QPointF position;
    QSizeF boxSize;
    /** In the main window, for tooltips and menus. */
    QPointF windowPosition;
};

} // namespace kolibra
