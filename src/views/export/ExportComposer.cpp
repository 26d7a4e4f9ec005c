/*
 * Composes graph panels into one opaque image, stacked from top to bottom. composeCanvasExport
 * fixes the layout first and then scales the painter, so the drawing steps work in layout units
 * and just the plot picture is handled in device pixels. PanelPainter draws one panel per call,
 * and the caller moves y down by that panel's full height. Font, pen and brush carry over from one
 * step to the next, so a step has to set the ones it relies on.
 */
#include "views/export/ExportComposer.h"

#include "views/export/ExportLayout.h"
#include "views/render/GraphAxes.h"
#include "views/render/SpectrogramPalette.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace kolibra {

namespace {

// Fixed colours, because the bands and plots are painted on white whatever theme the screen uses.
const QColor textColor(0x2f, 0x36, 0x3d);
const QColor borderColor(0x4a, 0x53, 0x5b);
const QColor titleColor(0x34, 0x45, 0x55);

// Sizes are in pixels, not points, so text is measured in layout units and grows with the
// painter's scale like the lines around it.
QFont sansSerif(int pixelSize, int weight = QFont::Normal) {
    QFont font(QStringLiteral("sans-serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    return font;
}

// Holds references to the painter, layout and frame, so these must outlive it. The painter must
// already be scaled by layout.scale, because drawPlot multiplies by the same factor to find device
// pixels.
class PanelPainter {
public:
    PanelPainter(QPainter& painter, const ExportLayout& layout, const ExportFrame& frame, bool showTitle)
        : m_painter(painter), m_layout(layout), m_frame(frame), m_showTitle(showTitle) {}

    /** Draws one panel with its top at y (layout units). */
    void draw(const ExportPanel& panel, double y, double plotHeight) {
        // The order below matters: backgrounds first, then the picture, then grids over the
        // picture, then the frame and ticks over the grids.
        m_painter.fillRect(QRectF(0, y, m_layout.width, exportUnits::header), Qt::white);
        if (m_showTitle) {
            m_painter.setFont(sansSerif(15, 600));
            m_painter.setPen(titleColor);
            m_painter.drawText(QPointF(12, y + 23), panel.title);
        }
        // Tags come before the ramp because their total width decides where the ramp can end.
        const double leftmostPill = drawTags(panel, y);
        if (panel.amplitudeScale) {
            drawRamp(*panel.amplitudeScale, leftmostPill - 5, y);
        }
        const QRectF plot(exportUnits::leftMargin, y + exportUnits::header, m_layout.plotWidth, plotHeight);
        m_painter.fillRect(plot, Qt::white);
        drawPlot(panel, plot);
        drawGrids(plot);
        drawFrameAndTicks(panel, plot);
        drawTimeAxis(plot);
    }

private:
    // Tags from the right edge inwards, the last one rightmost. Answers the leftmost pill's left edge.
    double drawTags(const ExportPanel& panel, double y) {
        // Works from right to left. With a layout width of 892 the first pill ends at 882; a text
        // 40 wide gives a pill of 52 starting at 830, and the next pill ends at 825.
        const QFont font = sansSerif(11);
        const QFontMetricsF metrics(font);
        m_painter.setFont(font);
        double right = m_layout.width - exportUnits::rightMargin;
        for (auto tag = panel.tags.rbegin(); tag != panel.tags.rend(); ++tag) {
            const double pillWidth = metrics.horizontalAdvance(*tag) + 12;
            const QRectF pill(right - pillWidth, y + 8, pillWidth, 19);
            // Smoothing is on for the rounded outline and off again afterwards, so straight lines
            // and the ramp's one-unit columns stay sharp.
            m_painter.setRenderHint(QPainter::Antialiasing, true);
            m_painter.setPen(QPen(borderColor, 1));
            m_painter.setBrush(Qt::white);
            m_painter.drawRoundedRect(pill, 9, 9);
            m_painter.setRenderHint(QPainter::Antialiasing, false);
            m_painter.setPen(textColor);
            m_painter.drawText(QPointF(pill.left() + 6, y + 21), *tag);
            right = pill.left() - 5;
        }
        // Takes back the gap left after the last pill. Without tags the result lies 5 past the
        // right margin, and the 5 that draw subtracts puts the ramp's anchor exactly on the
        // margin.
        return right + 5;
    }

    void drawRamp(const ExportPanel::AmplitudeScale& scale, double anchor, double y) {
        const QFont font = sansSerif(8, 700);
        const QFontMetricsF metrics(font);
        m_painter.setFont(font);
        // Reserves the 200 units of the ramp, a gap of 5 and the width of "dB", then 25 more units
        // between that text and the anchor.
        const double rampLeft = anchor - 25 - (205 + metrics.horizontalAdvance(QStringLiteral("dB")));
        const SpectrogramPalette& palette = spectrogramPalette(scale.palette);
        for (int c = 0; c < 200; ++c) {
            // Dividing by 199 makes the 200 columns reach both ends: column 0 is -120 dB and
            // column 199 is 0 dB.
            const double decibels = -120 + double(c) / 199 * 120;
            m_painter.fillRect(
                QRectF(rampLeft + c, y + 7, 1, 12),
                QColor::fromRgb(
                    amplitudeScaleColor(palette, decibels, scale.threshold, scale.contrast).toRgb()));
        }
        m_painter.setBrush(Qt::NoBrush);
        m_painter.setPen(QPen(borderColor, 1));
        m_painter.drawRect(QRectF(rampLeft, y + 7, 200, 12));
        m_painter.setPen(textColor);
        m_painter.drawText(QPointF(rampLeft + 205, y + 17), QStringLiteral("dB"));
        // Numbers are centred under their marks. For -90 the mark is at (-90 + 120) / 120 * 200 =
        // 50 units from the ramp's left edge.
        for (int decibels : {-120, -90, -60, -30, 0}) {
            const double x = rampLeft + (decibels + 120) / 120.0 * 200;
            m_painter.fillRect(QRectF(x, y + 18, 1, 5), borderColor);
            const QString number = QString::number(decibels);
            m_painter.drawText(QPointF(x - metrics.horizontalAdvance(number) / 2, y + 33), number);
        }
    }

    // The redraw is exactly the plot's device size: blitted without any resampling.
    void drawPlot(const ExportPanel& panel, const QRectF& plot) {
        // Rounded to whole device pixels and at least 1 x 1, so a redraw is not asked for an empty
        // image. A plot 800 x 200 at scale 2 asks for 1600 x 400.
        const double k = m_layout.scale;
        const QSize pixels(std::max(1, int(std::lround(plot.width() * k))),
                           std::max(1, int(std::lround(plot.height() * k))));
        // A missing or empty redraw falls back to the screen's picture; if that is null too, the
        // plot keeps the white background drawn earlier.
        QImage picture = panel.render ? panel.render(pixels, k) : QImage();
        if (picture.isNull()) {
            picture = panel.screenCanvas;
        }
        if (picture.isNull()) {
            return;
        }
        if (picture.size() == pixels) {
            // The painter's scale is dropped for this one image, so its position is given in
            // device pixels. Restoring it is essential, since the later steps draw in layout
            // units.
            m_painter.save();
            m_painter.resetTransform();
            m_painter.drawImage(QPointF(plot.left() * k, plot.top() * k), picture);
            m_painter.restore();
        } else {
            // A picture of another size, such as a screen canvas, is stretched to the plot; smooth
            // scaling is off on this painter, so its pixels keep hard edges.
            m_painter.drawImage(plot, picture);
        }
    }

    void drawGrids(const QRectF& plot) {
        if (m_frame.verticalGrid.empty() && m_frame.horizontalGrid.empty()) {
            return;
        }
        // An empty colour and one that Qt cannot parse end in the same grey-blue.
        QColor color(m_frame.gridColor.isEmpty() ? QStringLiteral("#8ea2b0") : m_frame.gridColor);
        if (!color.isValid()) {
            color = QColor(0x8e, 0xa2, 0xb0);
        }
        // Save and restore confine the opacity to the grid lines; otherwise the frame and labels
        // would become translucent too.
        m_painter.save();
        m_painter.setOpacity(std::clamp(m_frame.gridOpacity, 0.0, 1.0));
        for (double percent : m_frame.verticalGrid) {
            // Lines are one unit wide and centred on their position: 50 percent of a plot 500 wide
            // starting at 82 gives x = 332, filled from 331.5 to 332.5. The half unit of tolerance
            // keeps a line at 100 percent despite rounding.
            const double x = plot.left() + plot.width() * percent / 100;
            if (x <= plot.right() + 0.5) {
                m_painter.fillRect(QRectF(x - 0.5, plot.top(), 1, plot.height()), color);
            }
        }
        for (double percent : m_frame.horizontalGrid) {
            const double y = plot.top() + plot.height() * percent / 100;
            if (y <= plot.bottom() + 0.5) {
                m_painter.fillRect(QRectF(plot.left(), y - 0.5, plot.width(), 1), color);
            }
        }
        m_painter.restore();
    }

    void drawFrameAndTicks(const ExportPanel& panel, const QRectF& plot) {
        // The pills leave a white brush behind, and drawRect would fill the plot with it and hide
        // the picture.
        m_painter.setBrush(Qt::NoBrush);
        m_painter.setPen(QPen(textColor, 1));
        m_painter.drawRect(plot);
        m_painter.setFont(sansSerif(11));
        // Ticks reach 4 units to either side of the plot's left edge, which lies at the left
        // margin of 82.
        const auto tick = [this](double y) { m_painter.drawLine(QPointF(78, y), QPointF(86, y)); };
        if (panel.kind == ExportPanel::Kind::Waveform) {
            const double middle = plot.top() + plot.height() / 2;
            for (double y : {plot.top(), middle, plot.bottom()}) {
                tick(y);
            }
            // The outer two labels are shifted inwards, so +1 stays below the plot's top edge and
            // -1 above its bottom edge.
            m_painter.drawText(QPointF(57, plot.top() + 13), QStringLiteral("+1"));
            m_painter.drawText(QPointF(64, middle + 4), QStringLiteral("0"));
            m_painter.drawText(QPointF(59, plot.bottom() - 5), QStringLiteral("-1"));
            return;
        }
        for (const ExportPanel::Tick& frequency : panel.frequencyTicks) {
            // A tick at 25 percent of a plot 200 high lies 50 units below its top.
            const double y = plot.top() + frequency.topPercent * plot.height() / 100;
            tick(y);
            m_painter.drawText(QPointF(10, y + 4), frequency.label);
        }
    }

    void drawTimeAxis(const QRectF& plot) {
        const double top = plot.bottom();
        m_painter.fillRect(QRectF(0, top, m_layout.width, exportUnits::timeAxis), Qt::white);
        const QFont font = sansSerif(10);
        const QFontMetricsF metrics(font);
        m_painter.setFont(font);
        m_painter.setPen(QPen(textColor, 1));
        for (const ExportFrame::TimeLabel& label : m_frame.timeAxis) {
            const double x = plot.left() + plot.width() * label.fraction;
            m_painter.drawLine(QPointF(x, top - exportUnits::tickHalfLength),
                               QPointF(x, top + exportUnits::tickHalfLength));
            const double width = metrics.horizontalAdvance(label.text);
            const LabelAnchor anchor = axisLabelAnchor(label.fraction);
            // The text starts, ends or is centred at the tick, as axisLabelAnchor decides from the
            // fraction. A centred label 30 wide at x = 332 starts at 317.
            const double left = anchor == LabelAnchor::Start ? x
                                : anchor == LabelAnchor::End ? x - width
                                                             : x - width / 2;
            m_painter.drawText(QPointF(left, top + 18), label.text);
        }
    }

    QPainter& m_painter;
    const ExportLayout& m_layout;
    const ExportFrame& m_frame;
    bool m_showTitle;
};

} // namespace

QImage composeCanvasExport(const std::vector<ExportPanel>& panels, const ExportFrame& frame, QSize output,
                           bool showTitle) {
    // An empty result means there are no panels, and the caller gets a null image.
    const std::optional<QSize> natural = naturalExportSize(panels);
    if (!natural) {
        return {};
    }
    // Sides below 1 are raised to 1, so the image and the layout get the same usable size.
    const QSize size(std::max(1, output.width()), std::max(1, output.height()));
    const ExportLayout layout = layOutExport(panels, *natural, size);
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // From here on coordinates are layout units; drawPlot alone steps outside this transform.
    painter.scale(layout.scale, layout.scale);
    PanelPainter panelPainter(painter, layout, frame, showTitle);
    double y = 0;
    for (std::size_t i = 0; i < panels.size(); ++i) {
        panelPainter.draw(panels[i], y, layout.plotHeights[i]);
        // Must match the bands that draw fills: with a plot 200 high the next panel starts 36 +
        // 200 + 28 = 264 units lower.
        y += exportUnits::header + layout.plotHeights[i] + exportUnits::timeAxis;
    }
    return image;
}

} // namespace kolibra
