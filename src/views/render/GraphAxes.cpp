/*
 * Works out where axis labels and grid lines go, as plain numbers without any drawing. Positions
 * are percentages of the box, except the time-axis marks, which are fractions of its width. For a
 * spectrogram's horizontal grid, one function turns the band into an offset and a spacing, and
 * another expands that pair into lines. Unusable input gives an empty or default result.
 */
#include "GraphAxes.h"

#include <algorithm>
#include <cmath>

namespace kolibra {

namespace {

// Rounding can put the last line a hair past 100; this slack keeps it, and the line is then pulled
// back to 100.
constexpr double kGridEpsilonPercent = 1e-7;

bool positiveFinite(double value) {
    return std::isfinite(value) && value > 0;
}

} // namespace

QString frequencyTickLabel(double frequency) {
    if (frequency >= 1000) {
        return QString::number(frequency / 1000, 'f', 2) + QStringLiteral(" kHz");
    }
    return QString::number(std::floor(frequency + 0.5), 'f', 0) + QStringLiteral(" Hz");
}

std::vector<FrequencyTick> frequencyTicks(double frequencyMin, double frequencyMax, double factor,
                                          double boxHeight) {
    const double lo = frequencyMin * factor;
    const double hi = frequencyMax * factor;
    const double span = hi - lo;
    if (!positiveFinite(span)) {
        return {};
    }
    const int target = boxHeight < 180 ? 3 : (boxHeight > 360 ? 6 : 5);
    // The raw step is rounded up to 1, 2, 5 or 10 times a power of ten. For 0 to 10000 Hz in a box
    // 300 high, the target is 5 and the raw step 2500, so q is 2.5 and the step 5000, with ticks
    // at 50 % and 0 % from the top.
    const double rawStep = span / std::max(1, target - 1);
    const double power = std::pow(10.0, std::floor(std::log10(rawStep)));
    const double q = rawStep / power;
    const double step = power * (q <= 1 ? 1 : q <= 2 ? 2 : q <= 5 ? 5 : 10);

    std::vector<FrequencyTick> ticks;
    // Ticks at or below 0 Hz are skipped, so start at the first positive multiple.
    for (double index = std::max(1.0, std::ceil(lo / step));; index += 1) {
        const double x = index * step;
        if (x > hi) {
            break;
        }
        ticks.push_back({x, frequencyTickLabel(x), (1 - (x - lo) / span) * 100});
    }
    return ticks;
}

std::vector<double> axisFractions(double boxWidth) {
    if (boxWidth < 520) {
        return {0, 0.5, 1};
    }
    if (boxWidth > 1150) {
        return {0, 1.0 / 6, 2.0 / 6, 3.0 / 6, 4.0 / 6, 5.0 / 6, 1};
    }
    return {0, 0.25, 0.5, 0.75, 1};
}

LabelAnchor axisLabelAnchor(double fraction) {
    if (fraction <= 0) {
        return LabelAnchor::Start;
    }
    return fraction >= 1 ? LabelAnchor::End : LabelAnchor::Center;
}

std::vector<double> verticalGridPositions(double gridTimeStep, double viewDuration) {
    std::vector<double> positions{0};
    const double step = gridTimeStep / std::max(0.001, viewDuration) * 100;
    if (!positiveFinite(step)) {
        return positions;
    }
    // A step of 0.03 % needs ceil(0.1 / 0.03) = 4 steps per line, a stride of 0.12 %.
    const double stride =
        step >= kMinimumGridSpacingPercent ? step : step * std::ceil(kMinimumGridSpacingPercent / step);
    for (double index = 1;; index += 1) {
        const double position = index * stride;
        if (position > 100 + kGridEpsilonPercent) {
            break;
        }
        positions.push_back(std::min(100.0, position));
    }
    return positions;
}

HorizontalGridSpacing spectrogramHorizontalGrid(double displayedMin, double displayedMax,
                                                double frequencyStep) {
    const double span = displayedMax - displayedMin;
    const double g = frequencyStep;
    if (!positiveFinite(span) || !positiveFinite(g) || !std::isfinite(displayedMax)) {
        return {};
    }
    // The distance from the top edge down to the nearest multiple of g; the second fmod keeps it
    // non-negative when displayedMax is below zero. With a top of 22050 and a step of 1000, r is
    // 50.
    double r = std::fmod(std::fmod(displayedMax, g) + g, g);
    // A remainder within rounding error of 0 or g means the top edge is itself a multiple, so the
    // first line belongs at 0.
    if (r < g * 1e-9 || g - r < g * 1e-9) {
        r = 0;
    }
    return {r / span * 100, g / span * 100};
}

std::vector<double> horizontalGridPositions(HorizontalGridSpacing spacing) {
    // NaN must be replaced here and in the offset: the exit test below would never be true for it
    // and the loop would not end.
    const double step = std::isfinite(spacing.spacingPercent)
                            ? std::max(kMinimumGridSpacingPercent, spacing.spacingPercent)
                            : 25.0;
    const double offset = std::isfinite(spacing.offsetPercent) ? spacing.offsetPercent : 0.0;
    std::vector<double> positions;
    for (double index = 0;; index += 1) {
        const double position = offset + index * step;
        if (position > 100 + kGridEpsilonPercent) {
            break;
        }
        positions.push_back(std::min(100.0, position));
    }
    return positions;
}

} // namespace kolibra
