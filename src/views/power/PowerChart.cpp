/*
 * Draws the spectrum curve directly into the pixels of an image and reads levels back from the
 * same points for the cursor. Both sides share the band and the 0 to -120 dB scale, so the
 * cursor's height fraction fits the drawn curve. The functions keep no state between calls; a
 * caller gets the band from powerBand() and passes it to both drawPowerChart() and
 * powerCursorAt(). Writing whole pixels through DotPlotter is what keeps the curve free of
 * antialiasing.
 */
#include "views/power/PowerChart.h"

#include <QColor>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kolibra {

namespace {
constexpr double floorDb = -120.0;

// Maps 0 dB to row 0 and the floor to the last row, height - 1. With 241 rows, -30 dB gives 30 /
// 120 * 240 = row 60.
int yForLevel(double decibels, int height) {
    return int(std::lround((0.0 - std::clamp(decibels, floorDb, 0.0)) / -floorDb * (height - 1)));
}

int xForFrequency(double frequency, const PowerBand& band, int width) {
    // The divisor is at least 1, so a band not made by powerBand() cannot divide by zero. For a
    // band of 10,000 to 110,000 Hz and 501 columns, 35,000 Hz gives 0.25 * 500 = column 125.
    const double x = (frequency - band.lo) / std::max(1.0, band.hi - band.lo) * (width - 1);
    return int(std::lround(std::clamp(x, 0.0, double(width - 1))));
}

// Holds a reference to the image, which must outlive the plotter, and writes its rows as QRgb, so
// the image needs a 32-bit format.
class DotPlotter {
public:
    DotPlotter(QImage& image, int dotSize, QRgb colour)
        : m_image(image), m_dot(dotSize), m_offset(dotSize / 2), m_colour(colour) {}

    void dot(int x, int y) {
        // The square is clipped to the image before writing. A dot of size 3 at x = 0 has offset 1
        // and would cover columns -1 to 1; only 0 and 1 are filled.
        const int left = std::max(0, x - m_offset);
        const int top = std::max(0, y - m_offset);
        const int right = std::min(m_image.width(), x - m_offset + m_dot);
        const int bottom = std::min(m_image.height(), y - m_offset + m_dot);
        for (int row = top; row < bottom; ++row) {
            auto* line = reinterpret_cast<QRgb*>(m_image.scanLine(row));
            // The inner maximum makes the range empty, not reversed, when the dot lies wholly
            // beyond the right edge.
            std::fill(line + left, line + std::max(left, right), m_colour);
        }
    }

    // Integer line in every octant, both end points included.
    void line(int x0, int y0, int x1, int y1) {
        const int dx = std::abs(x1 - x0);
        const int dy = -std::abs(y1 - y0);
        const int sx = x0 < x1 ? 1 : -1;
        const int sy = y0 < y1 ? 1 : -1;
        int error = dx + dy;
        while (true) {
            dot(x0, y0);
            if (x0 == x1 && y0 == y1) {
                return;
            }
            // Taken once, so both tests below judge the same error and a step can be diagonal.
            // From (0,0) to (4,2) the error starts at 4 - 2 = 2 and the dots are (0,0), (1,1),
            // (2,1), (3,2), (4,2).
            const int twice = 2 * error;
            if (twice >= dy) {
                error += dy;
                x0 += sx;
            }
            if (twice <= dx) {
                error += dx;
                y0 += sy;
            }
        }
    }

private:
    QImage& m_image;
    int m_dot;
    int m_offset;
    QRgb m_colour;
};
} // namespace

PowerBand powerBand(std::optional<double> frequencyMin, std::optional<double> frequencyMax) {
    PowerBand band;
    band.lo = frequencyMin.value_or(0.0);
    // A missing upper limit counts as 1 Hz and is then lifted above the lower one: 5,000 Hz with
    // no maximum gives 5,000 to 5,001.
    band.hi = std::max(band.lo + 1.0, frequencyMax.value_or(1.0));
    return band;
}

QImage drawPowerChart(QSize devicePixels, double devicePixelRatio,
                      const std::vector<PowerSpectrumPoint>& points, const PowerBand& band, bool dark) {
    // At least one pixel each way, so that the image is valid and its row 0 exists even for an
    // empty size.
    const int width = std::max(1, devicePixels.width());
    const int height = std::max(1, devicePixels.height());
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(dark ? "#111824" : "#ffffff"));
    const QRgb grid = QColor(dark ? "#273c50" : "#e3eaef").rgb();
    for (int k = 0; k <= 6; ++k) {
        // The last line, k = 6, would fall on y = height, one row past the end, and is moved up to
        // the last row.
        const int y = std::min(height - 1, int(double(k) / 6.0 * height));
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        std::fill(line, line + width, grid);
    }
    if (points.empty()) {
        return image;
    }
    DotPlotter plotter(image, std::max(1, int(std::lround(devicePixelRatio))), QColor("#197b9d").rgb());
    int previousX = xForFrequency(points.front().frequency, band, width);
    int previousY = yForLevel(points.front().decibels, height);
    // The loop below starts at the second point, so a lone point has to be drawn here.
    if (points.size() == 1) {
        plotter.dot(previousX, previousY);
        return image;
    }
    for (std::size_t i = 1; i < points.size(); ++i) {
        const int x = xForFrequency(points[i].frequency, band, width);
        const int y = yForLevel(points[i].decibels, height);
        plotter.line(previousX, previousY, x, y);
        previousX = x;
        previousY = y;
    }
    return image;
}

std::optional<PowerCursor> powerCursorAt(double widthFraction, const std::vector<PowerSpectrumPoint>& points,
                                         const PowerBand& band) {
    if (points.empty()) {
        return std::nullopt;
    }
    const double j = std::clamp(widthFraction, 0.0, 1.0);
    PowerCursor cursor;
    cursor.frequency = band.lo + j * (band.hi - band.lo);
    // The step between the first two points stands for all of them, which lets the position be
    // calculated instead of searched for. This needs evenly spaced points in rising order.
    const double spacing = points.size() > 1 ? points[1].frequency - points[0].frequency : 0.0;
    if (points.size() == 1 || spacing == 0.0) {
        cursor.decibels = points.front().decibels;
    } else {
        const double last = double(points.size() - 1);
        // A position in steps from the first point, held within the curve. With points at 0, 100
        // and 200 Hz, 150 Hz gives p = 1.5: halfway between points 1 and 2.
        const double p = std::clamp((cursor.frequency - points.front().frequency) / spacing, 0.0, last);
        const auto i = std::size_t(std::floor(p));
        const double t = p - double(i);
        // At the last point i + 1 would run past the end; the minimum reads the last point again,
        // with t = 0.
        cursor.decibels =
            points[i].decibels * (1 - t) + points[std::min(points.size() - 1, i + 1)].decibels * t;
    }
    // Only the height is clamped: a level of -130 dB stays -130 in the cursor while its height
    // stops at 1.
    cursor.heightFraction = (0.0 - std::clamp(cursor.decibels, floorDb, 0.0)) / -floorDb;
    return cursor;
}

QString powerFrequencyText(double hertz) {
    if (hertz >= 1000) {
        return QString::number(hertz / 1000, 'f', 2) + QStringLiteral(" kHz");
    }
    return QString::number(std::round(hertz), 'f', 0) + QStringLiteral(" Hz");
}

QString powerCursorText(const PowerCursor& cursor) {
    return powerFrequencyText(cursor.frequency) + QStringLiteral(" · ") +
           QString::number(cursor.decibels, 'f', 1) + QStringLiteral(" dB");
}

} // namespace kolibra
