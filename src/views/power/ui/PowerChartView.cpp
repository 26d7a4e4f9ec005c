/*
 * Paints the power spectrum curve, its axis labels and the cursor, and turns mouse positions into
 * cursor requests. It keeps no curve or cursor of its own: a mouse move calls the page, the page
 * emits changed(), and the repaint reads the new state back. Painting and mouse handling share
 * chartRect(), so the cursor is drawn where the pointer was measured.
 */
#include "views/power/ui/PowerChartView.h"

#include "views/power/PowerSpectrumPage.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace kolibra {

namespace {
constexpr int leftAxisWidth = 64;
constexpr int bottomAxisHeight = 26;
constexpr int margin = 8;
const QColor cursorColour("#d92d20");
} // namespace

PowerChartView::PowerChartView(PowerSpectrumPage& page, QWidget* parent) : QWidget(parent), m_page(page) {
    // Without tracking, moves would arrive only while a button is pressed.
    setMouseTracking(true);
    setContextMenuPolicy(Qt::NoContextMenu);
    setMinimumSize(200, 120);
    connect(&m_page, &PowerSpectrumPage::changed, this, qOverload<>(&QWidget::update));
}

void PowerChartView::setDarkTheme(bool dark) {
    m_dark = dark;
    update();
}

QRect PowerChartView::chartRect() const {
    // The lower bound of 1 keeps the width usable as a divisor in mouseMoveEvent(), however small
    // the widget gets.
    return QRect(leftAxisWidth, margin, std::max(1, width() - leftAxisWidth - margin),
                 std::max(1, height() - margin - bottomAxisHeight));
}

void PowerChartView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect chart = chartRect();
    const double ratio = devicePixelRatioF();
    // The image is drawn in device pixels to stay sharp on scaled screens: a chart 400 wide at
    // ratio 1.5 gives 600 pixels, and setting the ratio on the image brings it back to 400 when
    // painted.
    QImage image =
        drawPowerChart(QSize(int(std::floor(chart.width() * ratio)), int(std::floor(chart.height() * ratio))),
                       ratio, m_page.shownPoints(), m_page.band(), m_dark);
    image.setDevicePixelRatio(ratio);
    painter.drawImage(chart.topLeft(), image);

    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    painter.setPen(QColor(m_dark ? "#c9d6e2" : "#334155"));
    // Seven labels run from 0 dB at the top to -120 dB at the bottom. In a chart 300 high, k = 3
    // puts -60 dB at 150 below the top, centred in a box 16 high.
    for (int k = 0; k <= 6; ++k) {
        const int y = chart.top() + int(std::lround(double(k) / 6 * chart.height()));
        const QRect box(0, y - 8, leftAxisWidth - 6, 16);
        painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter,
                         QString::number(-20 * k) + QStringLiteral(" dB"));
    }
    const PowerBand band = m_page.band();
    // Five labels divide the band evenly: 0 to 8000 gives 0, 2000, 4000, 6000 and 8000. The first
    // and last are aligned inwards so they do not stick out past the chart; the others are centred
    // on their position.
    for (int k = 0; k <= 4; ++k) {
        const double frequency = band.lo + k / 4.0 * (band.hi - band.lo);
        const int x = chart.left() + int(std::lround(k / 4.0 * chart.width()));
        const Qt::Alignment align = k == 0 ? Qt::AlignLeft : k == 4 ? Qt::AlignRight : Qt::AlignHCenter;
        const QRect box(k == 0   ? x
                        : k == 4 ? x - 100
                                 : x - 50,
                        chart.bottom() + 4, 100, bottomAxisHeight - 4);
        painter.drawText(box, align | Qt::AlignTop, powerFrequencyText(frequency));
    }

    if (const auto& cursor = m_page.cursor()) {
        // Position within the band: 2000 in a band from 1000 to 5000 gives 0.25. The tiny minimum
        // avoids dividing by zero when the band has no width.
        const double j = (cursor->frequency - band.lo) / std::max(1e-12, band.hi - band.lo);
        const double x = chart.left() + j * chart.width();
        const double y = chart.top() + cursor->heightFraction * chart.height();
        // Saving and restoring limits the opacity and the dashes to the line, so the point is
        // drawn solid.
        painter.save();
        painter.setOpacity(0.75);
        QPen dashed(cursorColour, 1);
        dashed.setDashPattern({4, 4});
        painter.setPen(dashed);
        painter.drawLine(QPointF(x, chart.top()), QPointF(x, chart.bottom()));
        painter.restore();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::white, 2));
        painter.setBrush(cursorColour);
        painter.drawEllipse(QPointF(x, y), 4.5, 4.5);
    }
}

void PowerChartView::mouseMoveEvent(QMouseEvent* event) {
    const QRect chart = chartRect();
    if (!chart.contains(event->position().toPoint())) {
        m_page.clearCursor();
        return;
    }
    // With the chart's left edge at 64 and a width of 400, a pointer at 164 gives 0.25.
    m_page.pointAt((event->position().x() - chart.left()) / chart.width());
}

void PowerChartView::leaveEvent(QEvent*) {
    m_page.clearCursor();
}

} // namespace kolibra
