/*
 * Draws a lane's waveform into an image, either as one min-max bar per pixel column or as single
 * samples joined by a line. The view is first turned into absolute sample numbers, and each column
 * takes its share of them, cut to the samples at hand. Bars go through an intermediate set of
 * column extremes, which can also be gathered piece by piece and drawn later. Both render
 * functions begin with the same background and zero line, and the trace is painted over them.
 */
#include "OscillogramRenderer.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace kolibra {

namespace {

// Maps an amplitude to a y coordinate, with larger values higher up. Full scale reaches 46 % of
// the height either side of the middle: at height 200 and scale 1, the value 1 lands at 8 and -1
// at 192. The scale must be above zero, as it is both the clamp limit and a divisor.
struct AmplitudeMap {
    double height;
    double scale;

    double y(double value) const {
        return height / 2 - std::clamp(value, -scale, scale) / scale * height * 0.46;
    }
};

QPen tracePen(QRgb color, double visualScale) {
    QPen pen{QColor(color), 1.5 * visualScale};
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

// NaN and infinities of a float file are drawn as silence, never as a line to the edge or beyond.
float finiteOrSilence(float sample) {
    return std::isfinite(sample) ? sample : 0.0F;
}

// The absolute sample drawn at column x: F + floor(x / W x N).
std::int64_t columnStart(const OscillogramViewSamples& view, int column, int width) {
    // Every boundary is computed from the view start, so neighbouring columns share it exactly and
    // no sample is lost or counted twice. With 1000 samples over 300 columns, columns 0, 1 and 2
    // start at offsets 0, 3 and 6, and column 300 would start at 1000.
    return view.first + static_cast<std::int64_t>(std::floor(double(column) / width * double(view.count)));
}

void drawBars(QPainter& painter, const OscillogramInput& input, const OscillogramColumns& columns,
              int height) {
    double scale = 1;
    if (input.automaticScale) {
        // The floor of 0.01 prevents a division by zero on silence and limits the magnification of
        // a quiet lane to 100 times.
        scale = 0.01;
        for (std::size_t x = 0; x < columns.minima.size(); ++x) {
            if (!columns.isEmpty(x)) {
                scale = std::max(
                    {scale, std::abs(double(columns.minima[x])), std::abs(double(columns.maxima[x]))});
            }
        }
    }
    const AmplitudeMap map{double(height), scale};
    QPainterPath path;
    for (std::size_t x = 0; x < columns.minima.size(); ++x) {
        if (columns.isEmpty(x)) {
            continue;
        }
        double top = map.y(columns.maxima[x]);
        double bottom = map.y(columns.minima[x]);
        // Flat line ends would hide a column whose extremes (nearly) coincide: keep it one pixel tall.
        if (bottom - top < 1) {
            const double centre = (top + bottom) / 2;
            top = centre - 0.5;
            bottom = centre + 0.5;
        }
        path.moveTo(double(x), top);
        path.lineTo(double(x), bottom);
    }
    // All bars are gathered in one path and stroked once, with the pen passed in directly, so the
    // painter's current pen does not matter.
    painter.strokePath(
        path, tracePen(oscillogramColors(input.darkTheme).trace(input.lanePosition), input.visualScale));
}

// Draws the first sample of each column. When there are fewer samples than columns, neighbouring
// columns repeat a sample: with 100 samples over 400 columns, columns 0 to 3 all show the first
// one, giving a stepped line.
void drawLinePoints(QPainter& painter, const OscillogramInput& input, const OscillogramViewSamples& view,
                    int width, int height) {
    const std::int64_t windowStart = input.windowStartSample;
    const auto windowEnd = windowStart + static_cast<std::int64_t>(input.samples.size());
    double scale = 1;
    if (input.automaticScale) {
        scale = 0.01;
        // The automatic scale looks at all samples of the view that the array holds, including
        // those no column will draw. Cutting to the window keeps the index below inside the array.
        const std::int64_t from = std::max(view.first, windowStart);
        const std::int64_t to = std::min(view.first + view.count, windowEnd);
        for (std::int64_t i = from; i < to; ++i) {
            scale = std::max(scale,
                             std::abs(double(finiteOrSilence(input.samples[std::size_t(i - windowStart)]))));
        }
    }
    const AmplitudeMap map{double(height), scale};
    const QRgb color = oscillogramColors(input.darkTheme).trace(input.lanePosition);
    const double dot = 1.5 * input.visualScale;
    QPainterPath path;
    // True until a point has been placed, and again after a column outside the array, so the next
    // point starts a new stretch instead of being joined across the gap.
    bool broken = true;
    for (int x = 0; x < width; ++x) {
        const std::int64_t i = columnStart(view, x, width);
        if (i < windowStart || i >= windowEnd) {
            broken = true;
            continue;
        }
        const QPointF point(x, map.y(finiteOrSilence(input.samples[std::size_t(i - windowStart)])));
        if (broken) {
            path.moveTo(point);
            broken = false;
        } else {
            path.lineTo(point);
        }
        painter.fillRect(QRectF(point.x() - dot / 2, point.y() - dot / 2, dot, dot), QColor(color));
    }
    painter.strokePath(path, tracePen(color, input.visualScale));
}

} // namespace

OscillogramColors oscillogramColors(bool darkTheme) {
    if (darkTheme) {
        return {qRgb(0x11, 0x18, 0x24), qRgb(0x69, 0xd5, 0xfb), qRgb(0xc4, 0xa7, 0xff),
                qRgb(0x39, 0x4a, 0x5b)};
    }
    return {qRgb(0xff, 0xff, 0xff), qRgb(0x26, 0x7f, 0x9f), qRgb(0x7a, 0x55, 0xb5), qRgb(0xd7, 0xe1, 0xe8)};
}

// A view from 0.5 s lasting 2 s at 44100 Hz gives first 22050 and count 88200. The count never
// drops below 1, so even a very short view has a sample to show.
OscillogramViewSamples oscillogramViewSamples(double viewStart, double viewDuration, double sampleRate) {
    return {static_cast<std::int64_t>(std::floor(viewStart * sampleRate)),
            std::max<std::int64_t>(1, static_cast<std::int64_t>(std::floor(viewDuration * sampleRate)))};
}

// At a width of 800, a view of 1600 samples can still be joined by lines, while 1601 samples fall
// back to bars.
OscillogramMode oscillogramMode(std::int64_t viewSampleCount, int width, bool connectSamples) {
    const double perColumn = double(viewSampleCount) / std::max(1, width);
    return connectSamples && perColumn <= 2 ? OscillogramMode::LinePoints : OscillogramMode::Bars;
}

// The minimum above the maximum marks a column as empty. Any finite sample ends that state, as it
// pulls the minimum down, the maximum up, or both. A negative width gives no columns.
OscillogramColumns OscillogramColumns::empty(int width) {
    const auto count = static_cast<std::size_t>(std::max(0, width));
    return {std::vector<float>(count, 1.0F), std::vector<float>(count, -1.0F)};
}

OscillogramColumns oscillogramColumns(const OscillogramInput& input, int width) {
    OscillogramColumns columns = OscillogramColumns::empty(width);
    addOscillogramColumns(columns, input);
    return columns;
}

// Minimum and maximum do not depend on order, and the column boundaries come from the view and not
// from the piece, so a column split between two pieces merges correctly. This holds only while the
// view, the sample rate and the number of columns stay the same for each piece.
void addOscillogramColumns(OscillogramColumns& columns, const OscillogramInput& piece) {
    const auto width = static_cast<int>(columns.minima.size());
    const OscillogramViewSamples view =
        oscillogramViewSamples(piece.viewStart, piece.viewDuration, piece.sampleRate);
    const std::int64_t windowStart = piece.windowStartSample;
    const auto windowEnd = windowStart + static_cast<std::int64_t>(piece.samples.size());
    for (int x = 0; x < width; ++x) {
        const std::int64_t from = std::max(columnStart(view, x, width), windowStart);
        const std::int64_t to = std::min(columnStart(view, x + 1, width), windowEnd);
        // Nothing to add when the piece misses the column, or when the column has no sample of its
        // own. With 100 samples over 400 columns, columns 0 to 2 are skipped and column 3 takes
        // the first sample.
        if (from >= to) {
            continue;
        }
        const float* begin = piece.samples.data() + (from - windowStart);
        float low = finiteOrSilence(*begin);
        float high = low;
        for (const float* s = begin + 1; s != begin + (to - from); ++s) {
            const float sample = finiteOrSilence(*s);
            low = std::min(low, sample);
            high = std::max(high, sample);
        }
        // Empty columns start at 1 and -1, so extremes stay clamped to [-1, 1] as pieces add up.
        const auto column = std::size_t(x);
        columns.minima[column] = std::min(columns.minima[column], low);
        columns.maxima[column] = std::max(columns.maxima[column], high);
    }
}

namespace {

// Fills the background and starts the trace's painter with the zero line; false when nothing can be
// drawn, with the painter left inactive.
bool beginOscillogram(QImage& image, const OscillogramInput& input, QPainter& painter) {
    const OscillogramColors colors = oscillogramColors(input.darkTheme);
    image.fill(colors.background);
    // Checked after the fill, so the caller is left with the bare background. The negated
    // comparisons also reject NaN, which a plain test for <= 0 would let through.
    if (!(input.sampleRate > 0) || !(input.viewDuration > 0) || image.isNull()) {
        return false;
    }
    painter.begin(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawn before the trace, which therefore covers it where they meet.
    if (input.showZeroLine) {
        QPen pen{QColor(colors.zeroLine), input.visualScale};
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        const double middle = image.height() / 2.0;
        painter.drawLine(QPointF(0, middle), QPointF(image.width(), middle));
    }
    return true;
}

} // namespace

// The painter belongs to the caller of beginOscillogram because it must stay active for the trace;
// it ends when it goes out of scope here.
bool renderOscillogram(QImage& image, const OscillogramInput& input) {
    QPainter painter;
    if (!beginOscillogram(image, input, painter)) {
        return false;
    }
    const int width = image.width();
    const OscillogramViewSamples view =
        oscillogramViewSamples(input.viewStart, input.viewDuration, input.sampleRate);
    if (oscillogramMode(view.count, width, input.connectSamples) == OscillogramMode::LinePoints) {
        drawLinePoints(painter, input, view, width, image.height());
    } else {
        drawBars(painter, input, oscillogramColumns(input, width), image.height());
    }
    return true;
}

// Bars are placed by column number without rescaling, so the columns need to be gathered for the
// image's width and for the view in the input. The automatic scale is then taken from their
// extremes.
bool renderOscillogramColumns(QImage& image, const OscillogramInput& input,
                              const OscillogramColumns& columns) {
    QPainter painter;
    if (!beginOscillogram(image, input, painter)) {
        return false;
    }
    drawBars(painter, input, columns, image.height());
    return true;
}

} // namespace kolibra
