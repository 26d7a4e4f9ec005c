#pragma once

#include "views/spectral/PowerSpectrum.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <optional>
#include <vector>

namespace kolibra {

/** The frequency band the chart spans, in displayed hertz. */
struct PowerBand {
    double lo = 0.0;
    double hi = 1.0;
};

/** The band of a payload's view band (0 to 1 Hz without one); hi stays at least 1 Hz above lo. */
PowerBand powerBand(std::optional<double> frequencyMin, std::optional<double> frequencyMax);

/**
 * The chart in device pixels: background, seven grid lines from 0 dB (top) to −120 dB (bottom), and the
 * curve as d × d dots (d = the rounded pixel ratio) joined by Bresenham lines. Points outside the band
 * sit on the edge columns; levels are clamped to 0 … −120 dB. No smoothing anywhere.
 */
QImage drawPowerChart(QSize devicePixels, double devicePixelRatio,
                      const std::vector<PowerSpectrumPoint>& points, const PowerBand& band, bool dark);

/** The level read at a fraction (0 to 1) of the chart's width, interpolated between the points. */
struct PowerCursor {
    double frequency = 0.0;
    double decibels = 0.0;
    /** From the top of the chart: (0 − clamp(level, −120, 0)) / 120. */
    double heightFraction = 0.0;
};
std::optional<PowerCursor> powerCursorAt(double widthFraction, const std::vector<PowerSpectrumPoint>& points,
                                         const PowerBand& band);

/** "12.50 kHz" from 1,000 Hz up, else "440 Hz". */
QString powerFrequencyText(double hertz);
/** "35.27 kHz · -42.3 dB" */
QString powerCursorText(const PowerCursor& cursor);

} // namespace kolibra
