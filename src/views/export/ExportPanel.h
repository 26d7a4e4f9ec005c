#pragma once

#include <QImage>
#include <QSizeF>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace kolibra {

/** One shown graph as the export composes it, in screen order. */
struct ExportPanel {
    enum class Kind { Waveform, Spectrogram };

    struct AmplitudeScale {
        QString palette;
        double contrast = 0;
        double threshold = -120;
    };

    /** A label on the plot's left edge, placed in percent of the plot height from the top. */
    struct Tick {
        double topPercent = 0;
        QString label;
    };

    /** Redraws the graph at a pixel size with a visual scale; a null image when there is nothing to draw. */
    using Render = std::function<QImage(QSize pixels, double scale)>;

    Kind kind = Kind::Spectrogram;
    QString title;
    /** The on-screen canvas in layout pixels. */
    QSizeF canvasSize;
    /** Tags from left to right; no channel label. */
    std::vector<QString> tags;
    std::optional<AmplitudeScale> amplitudeScale;
    /** Frequency ticks of a spectrogram (the screen's). */
    std::vector<Tick> frequencyTicks;
    Render render;
    /** What the screen shows, used when the redraw gives nothing. */
    QImage screenCanvas;
};

/** What every panel of one export shares: the time axis, the grids and their look. */
struct ExportFrame {
    struct TimeLabel {
        double fraction = 0;
        QString text;
    };

    std::vector<TimeLabel> timeAxis;
    /** Vertical grid lines in percent of the plot width; empty when that grid is off. */
    std::vector<double> verticalGrid;
    /** Horizontal grid lines in percent of the plot height (the spectrogram's, on every panel). */
    std::vector<double> horizontalGrid;
    QString gridColor;
    double gridOpacity = 0;
};

} // namespace kolibra
