#pragma once

#include <QImage>
#include <QRgb>
#include <cstdint>
#include <span>
#include <vector>

namespace kolibra {

/** How a lane's waveform is drawn: min-max bars per column, or samples joined by a line. */
enum class OscillogramMode { Bars, LinePoints };

/** Waveform colours of one theme. */
struct OscillogramColors {
    QRgb background;
    QRgb traceLane0;
    QRgb traceLane1;
    QRgb zeroLine;

    /** Lanes beyond the second use the first lane's colour. */
    QRgb trace(int lanePosition) const { return lanePosition == 1 ? traceLane1 : traceLane0; }
};

OscillogramColors oscillogramColors(bool darkTheme);

/** Everything one lane's oscillogram depends on. */
struct OscillogramInput {
    std::span<const float> samples; ///< the lane's array of the decoded audio window
    std::int64_t windowStartSample = 0;
    double sampleRate = 0;
    double viewStart = 0;
    double viewDuration = 0;
    bool automaticScale = false; ///< "auto" amplitude scale, else "fixed" (1)
    bool connectSamples = false; ///< join samples at high zoom
    bool showZeroLine = true;
    bool darkTheme = false;
    int lanePosition = 0;
    double visualScale = 1; ///< line-width multiplier; exports pass their own
};

/** The view as absolute samples: first = floor(start x sr), count = max(1, floor(duration x sr)). */
struct OscillogramViewSamples {
    std::int64_t first = 0;
    std::int64_t count = 1;
};

OscillogramViewSamples oscillogramViewSamples(double viewStart, double viewDuration, double sampleRate);

/** Line-points only when asked for and at most two samples fall in a column. */
OscillogramMode oscillogramMode(std::int64_t viewSampleCount, int width, bool connectSamples);

/** Per-column extremes of the bars mode; an empty column keeps minimum 1 and maximum -1. */
struct OscillogramColumns {
    std::vector<float> minima;
    std::vector<float> maxima;

    /** `width` columns without a sample. */
    static OscillogramColumns empty(int width);

    bool isEmpty(std::size_t column) const { return minima[column] > maxima[column]; }
};

OscillogramColumns oscillogramColumns(const OscillogramInput& input, int width);

/**
 * Widens the columns with the samples of `piece`, a part of the lane's array (its window start and
 * samples) under the same view. Pieces given one after another from empty columns give exactly the
 * columns of the whole array, so a view longer than memory can hold is read a piece at a time.
 */
void addOscillogramColumns(OscillogramColumns& columns, const OscillogramInput& piece);

/**
 * Draws one lane's oscillogram into the image (its size is the canvas size). Returns false and
 * leaves only the background when there is no sample rate or view duration.
 */
bool renderOscillogram(QImage& image, const OscillogramInput& input);

/**
 * Draws the bars mode from columns gathered beforehand with addOscillogramColumns; the input gives the
 * view and the look, its samples are not read. The same picture as renderOscillogram in that mode.
 */
bool renderOscillogramColumns(QImage& image, const OscillogramInput& input,
                              const OscillogramColumns& columns);

} // namespace kolibra
