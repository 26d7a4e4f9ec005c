/*
 * Paints one graph as a widget in layers: header, border, canvas or placeholder, grid lines, axes
 * and finally an overlay callback. The setters only store their input and request a repaint.
 * boxRect() supplies the box geometry to both the paint pass and the resize signal, so the two
 * agree. The canvas is a cached image: a new render function marks it invalid, and paintBox()
 * renders again then or when the wanted pixel size differs, while changes of chrome, overlay or
 * placeholder leave the cache alone.
 */
#include "GraphPanel.h"

#include "views/render/CanvasSize.h"
#include "views/render/GraphAxes.h"
#include "views/render/SpectrogramPalette.h"
#include "views/render/SpectrogramRenderer.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <cmath>

namespace kolibra {

namespace {

struct PanelColors {
    QColor border;
    QColor background;
    QColor title;
    QColor axisText;
    QColor mark;
    QColor tagBorder;
    QColor tagText;
    QColor tagBackground;
    QColor channelBorder;
    QColor channelText;
    QColor channelBackground;
};

// The values are matched to the fields of PanelColors by position. All fields have the same type,
// so a reordered field would swap colours without a compile error.
PanelColors panelColors(bool dark) {
    if (dark) {
        return {QColor("#394a5b"), QColor("#111824"), QColor("#d5e2ee"), QColor("#b6c9de"),
                QColor("#5b7388"), QColor("#34536b"), QColor("#b6c9de"), QColor("#152131"),
                QColor("#37647a"), QColor("#8bdcf5"), QColor("#142a39")};
    }
    return {QColor("#cdd7df"), QColor("#ffffff"), QColor("#344555"), QColor("#5d7484"),
            QColor("#9fb1be"), QColor("#d8e2e9"), QColor("#5d7484"), QColor("#ffffff"),
            QColor("#d8e2e9"), QColor("#5d7484"), QColor("#ffffff")};
}

// Sizes are in pixels rather than points, so text keeps its proportion to the fixed pixel geometry
// around it.
QFont pixelFont(int pixelSize, QFont::Weight weight = QFont::Normal) {
    QFont font;
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

constexpr double kTagSpacing = 5;
constexpr double kRampWidth = 200;
constexpr double kRampHeight = 12;
constexpr double kRampTop = 4;
// 4 + 12 / 2 = 10: the title and the tags centre on the same line as the ramp.
constexpr double kHeaderCentre = kRampTop + kRampHeight / 2;

// Draws the tags from the right edge inwards and answers the left edge of the leftmost one.
double paintTags(QPainter& painter, const GraphPanelChrome& chrome, double right, const PanelColors& colors) {
    const QFont font = pixelFont(9);
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    double x = right;
    // Starts one spacing past the edge, so a caller that subtracts kTagSpacing from the answer
    // lands exactly on the right edge when there are no tags.
    double leftmost = right + kTagSpacing;
    // Walking backwards puts the last tag at the right edge, so the tags still read in list order
    // from left to right.
    for (auto tag = chrome.tags.rbegin(); tag != chrome.tags.rend(); ++tag) {
        const double textWidth = metrics.horizontalAdvance(tag->text);
        if (tag->kind == GraphPanelChrome::TagKind::Small) {
            painter.setPen(colors.axisText);
            const QRectF rect(x - textWidth, kHeaderCentre - metrics.height() / 2, textWidth,
                              metrics.height());
            painter.drawText(rect, Qt::AlignCenter, tag->text);
            leftmost = rect.left();
        } else {
            const bool channel = tag->kind == GraphPanelChrome::TagKind::Channel;
            // Two pixels of padding and one of border on each side; the width adds five and one in
            // the same way, so a 20-pixel text gets a 32-pixel pill.
            const double height = metrics.height() + 2 * 2 + 2;
            const QRectF pill(x - (textWidth + 2 * 5 + 2), kHeaderCentre - height / 2, textWidth + 2 * 5 + 2,
                              height);
            painter.setPen(QPen(channel ? colors.channelBorder : colors.tagBorder, 1));
            painter.setBrush(channel ? colors.channelBackground : colors.tagBackground);
            // The half-pixel inset keeps the 1-pixel stroke, which is centred on its path, inside
            // the pill.
            painter.drawRoundedRect(pill.adjusted(0.5, 0.5, -0.5, -0.5), 9, 9);
            painter.setPen(channel ? colors.channelText : colors.tagText);
            painter.drawText(pill, Qt::AlignCenter, tag->text);
            leftmost = pill.left();
        }
        x = leftmost - kTagSpacing;
    }
    // A brush left set here would fill the box border that paintEvent() draws next with
    // drawRect().
    painter.setBrush(Qt::NoBrush);
    return leftmost;
}

void paintAmplitudeScale(QPainter& painter, const GraphPanelChrome::AmplitudeScale& scale, double right,
                         const PanelColors& colors) {
    const QFont font = pixelFont(8, QFont::Bold);
    const QFontMetricsF metrics(font);
    const QString unit = QStringLiteral("dB");
    // Measured back from the right: unit text, a gap of 5, then the ramp, so that the unit ends at
    // the given edge.
    const double left = right - (kRampWidth + 5 + metrics.horizontalAdvance(unit));
    const QRectF ramp(left, kRampTop, kRampWidth, kRampHeight);

    const SpectrogramPalette& palette = spectrogramPalette(scale.palette);
    QLinearGradient gradient(ramp.topLeft(), ramp.topRight());
    // 49 stops cover -120 to 0 dB. Only the position is rounded to a whole percent, not the level:
    // k = 1 sits at 0.02 with the colour of -117.5 dB.
    for (int k = 0; k <= 48; ++k) {
        const double position = std::floor(k / 48.0 * 100 + 0.5) / 100;
        const double decibels = -120 + k / 48.0 * 120;
        gradient.setColorAt(
            position,
            QColor(amplitudeScaleColor(palette, decibels, scale.threshold, scale.contrast).toRgb()));
    }
    painter.setPen(QPen(colors.border, 1));
    painter.setBrush(gradient);
    painter.drawRoundedRect(ramp.adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    painter.setBrush(Qt::NoBrush);

    painter.setFont(font);
    painter.setPen(colors.axisText);
    painter.drawText(QRectF(ramp.right() + 5, ramp.top(), metrics.horizontalAdvance(unit) + 1, ramp.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, unit);
    // A mark every 30 dB: -90 lies 30 / 120 * 200 = 50 pixels into the ramp. Labels are centred on
    // their marks, so the outer two reach past the ramp's ends.
    for (int decibels = -120; decibels <= 0; decibels += 30) {
        const double x = ramp.left() + (decibels + 120) / 120.0 * kRampWidth;
        painter.fillRect(QRectF(x - 0.5, ramp.bottom(), 1, 5), colors.mark);
        const QString text = QString::number(decibels);
        const double width = metrics.horizontalAdvance(text);
        painter.drawText(QRectF(x - width / 2, ramp.bottom() + 5, width + 1, metrics.height()),
                         Qt::AlignCenter, text);
    }
}

} // namespace

GraphPanel::GraphPanel(double pixelCap, QWidget* parent) : QWidget(parent), m_pixelCap(pixelCap) {}

void GraphPanel::setChrome(GraphPanelChrome chrome) {
    m_chrome = std::move(chrome);
    update();
}

// The origin is (68, 37), as 14 + 45 + 8 + 1 and 36 + 1. A 400 by 200 widget gets a box of 331 by
// 140, after the border and the time axis are taken off. The lower limit of 1 keeps the box from
// being empty in a tiny widget, where it may then reach outside.
QRect GraphPanel::boxRect() const {
    const int left = kLabelOverhang + kAxisColumnWidth + kAxisGap + 1;
    const int top = kHeaderHeight + 1;
    const int width = std::max(1, this->width() - left - 1);
    const int height = std::max(1, this->height() - top - 1 - kTimeAxisHeight);
    return {left, top, width, height};
}

// The cached canvas survives while a placeholder covers it, so clearing the text at an unchanged
// size needs no new render.
void GraphPanel::setPlaceholderText(const QString& text) {
    m_placeholder = text;
    update();
}

void GraphPanel::setOverlayPainter(OverlayPainter painter) {
    m_overlay = std::move(painter);
    update();
}

QSize GraphPanel::minimumSizeHint() const {
    // At this size boxRect() still gives 38 by 22 pixels.
    return {kLabelOverhang + kAxisColumnWidth + kAxisGap + 40, kHeaderHeight + kTimeAxisHeight + 24};
}

void GraphPanel::setRenderFunction(RenderFunction render, std::shared_ptr<const void> owner) {
    // The function is replaced before its owner, so the old function is gone before the data it
    // refers to can be released. An empty function is allowed and leaves the background.
    m_render = std::move(render);
    m_renderOwner = std::move(owner);
    m_canvasValid = false;
    update();
}

void GraphPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Sent for each resize event without comparing box sizes, so a receiver may see the same size
    // twice.
    emit boxResized(QSizeF(boxRect().size()));
}

void GraphPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const PanelColors colors = panelColors(m_chrome.darkTheme);
    const QRectF box(boxRect());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paintHeader(painter);

    painter.setPen(QPen(colors.border, 1));
    // Half a pixel outwards centres the pen in the ring just outside the box, which is the pixel
    // boxRect() reserves on each side.
    painter.drawRect(box.adjusted(-0.5, -0.5, 0.5, 0.5));
    // Confines the clip to the canvas, grids and placeholder; the axis labels lie outside the box
    // and would be cut off by it.
    painter.save();
    painter.setClipRect(box);
    paintBox(painter, box);
    paintGrids(painter, box);
    if (!m_placeholder.isEmpty()) {
        paintPlaceholder(painter, box);
    }
    painter.restore();
    // Axis marks straddle the box edges, so they go over the canvas.
    paintAxes(painter, box);
    if (m_overlay) {
        // The callback may change the painter freely, since its state is discarded afterwards.
        // Being last, it also covers the inner halves of the axis marks.
        painter.save();
        painter.setClipRect(box);
        m_overlay(painter, box);
        painter.restore();
    }
}

void GraphPanel::paintHeader(QPainter& painter) const {
    const PanelColors colors = panelColors(m_chrome.darkTheme);
    QFont titleFont = pixelFont(11, QFont::Bold);
    titleFont.setCapitalization(QFont::AllUppercase);
    painter.setFont(titleFont);
    painter.setPen(colors.title);
    painter.drawText(QRectF(kLabelOverhang, kHeaderCentre - 8, width() / 2.0, 16),
                     Qt::AlignLeft | Qt::AlignVCenter, m_chrome.title);

    const double leftmost = paintTags(painter, m_chrome, width() - 1, colors);
    if (m_chrome.amplitudeScale) {
        // The scale ends 30 pixels left of the leftmost tag, or 25 pixels left of the tags' right
        // edge when there are none.
        paintAmplitudeScale(painter, *m_chrome.amplitudeScale, leftmost - kTagSpacing - 25, colors);
    }
}

void GraphPanel::paintAxes(QPainter& painter, const QRectF& box) const {
    const PanelColors colors = panelColors(m_chrome.darkTheme);
    const QFont font = pixelFont(9);
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(colors.axisText);
    for (const auto& label : m_chrome.verticalAxis) {
        // Vertical positions are percentages from the top: 25 in a box 140 high is 35 pixels down.
        const double y = box.top() + label.position / 100 * box.height();
        painter.fillRect(QRectF(box.left() - 4, y - 0.5, 8, 1), colors.mark);
        painter.drawText(
            QRectF(0, y - metrics.height() / 2, kLabelOverhang + kAxisColumnWidth, metrics.height()),
            Qt::AlignRight | Qt::AlignVCenter, label.text);
    }
    for (const auto& label : m_chrome.timeAxis) {
        // Time positions are fractions of the width, not percentages like the vertical ones: 0.25
        // is a quarter of the way across.
        const double x = box.left() + label.position * box.width();
        painter.fillRect(QRectF(x - 0.5, box.bottom() - 4, 1, 8), colors.mark);
        const double textWidth = metrics.horizontalAdvance(label.text) + 1;
        double left = x - textWidth / 2;
        // For a 30-pixel text at x = 100, Start begins at 100, End at 70 and Center at 85.
        switch (axisLabelAnchor(label.position)) {
        case LabelAnchor::Start:
            left = x;
            break;
        case LabelAnchor::End:
            left = x - textWidth;
            break;
        case LabelAnchor::Center:
            break;
        }
        painter.drawText(QRectF(left, box.bottom() + 6, textWidth, metrics.height()), Qt::AlignCenter,
                         label.text);
    }
}

void GraphPanel::paintBox(QPainter& painter, const QRectF& box) {
    const QRgb background = graphBackground(m_chrome.darkTheme);
    // A placeholder wins over a render function, and returning here leaves the canvas and its
    // flags untouched.
    if (!m_render || !m_placeholder.isEmpty()) {
        painter.fillRect(box, QColor(background));
        return;
    }
    // The device pixel ratio can change without a resize (moving to another screen), so the canvas
    // size is derived again on every paint.
    const QSize size = canvasPixelSize(box.size(), devicePixelRatioF(), m_pixelCap);
    if (!m_canvasValid || m_canvas.size() != size) {
        ensureCanvas(m_canvas, size);
        // The answer is kept with the canvas and the canvas counts as valid even when it is false,
        // so a render with nothing to draw is not repeated on every paint.
        m_canvasDrawn = m_render(m_canvas);
        m_canvasValid = true;
    }
    if (!m_canvasDrawn) {
        painter.fillRect(box, QColor(background));
        return;
    }
    // A capped canvas is stretched into its box, smoothed; an uncapped one maps 1:1 to device pixels.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(box, m_canvas);
}

void GraphPanel::paintGrids(QPainter& painter, const QRectF& box) const {
    if (m_chrome.verticalGrid.empty() && m_chrome.horizontalGrid.empty()) {
        return;
    }
    // The opacity must not outlast the grid, or the placeholder painted next would be faded too.
    painter.save();
    painter.setOpacity(m_chrome.gridOpacity);
    const QColor color = m_chrome.gridColor.isValid() ? m_chrome.gridColor : QColor("#8ea2b0");
    for (double percent : m_chrome.verticalGrid) {
        // Grid positions are percentages. Each line is centred on its position, so at 0 or 100 the
        // caller's clip removes the outer half.
        const double x = box.left() + percent / 100 * box.width();
        painter.fillRect(QRectF(x - 0.5, box.top(), 1, box.height()), color);
    }
    for (double percent : m_chrome.horizontalGrid) {
        const double y = box.top() + percent / 100 * box.height();
        painter.fillRect(QRectF(box.left(), y - 0.5, box.width(), 1), color);
    }
    painter.restore();
}

void GraphPanel::paintPlaceholder(QPainter& painter, const QRectF& box) const {
    const PanelColors colors = panelColors(m_chrome.darkTheme);
    const QRectF frame = box.adjusted(16, 16, -16, -16);
    // The margins take 32 pixels each way, so a box of 38 by 22 has no room (22 - 32 = -10) and
    // shows only its background.
    if (frame.width() <= 0 || frame.height() <= 0) {
        return;
    }
    QPen pen(colors.tagBorder, 1, Qt::DashLine);
    painter.setPen(pen);
    painter.drawRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    painter.setFont(pixelFont(12));
    painter.setPen(colors.axisText);
    painter.drawText(frame, Qt::AlignCenter | Qt::TextWordWrap, m_placeholder);
}

} // namespace kolibra
