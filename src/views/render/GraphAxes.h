#pragma once

#include <QString>
#include <vector>

namespace kolibra {

/** A frequency-axis tick: displayed frequency, its label and its place from the top of the box. */
struct FrequencyTick {
    double frequency = 0;
    QString label;
    double topPercent = 0;
};

/**
 * Ticks for the displayed band (file band x interpretation factor) on a spectrogram box of the
 * given height: about 3, 5 or 6 ticks on a 1-2-5 step, never at or below 0 Hz.
 */
std::vector<FrequencyTick> frequencyTicks(double frequencyMin, double frequencyMax, double factor,
                                          double boxHeight);

/** Label of a frequency tick: "x.xx kHz" from 1000 Hz, else whole "Hz". */
QString frequencyTickLabel(double frequency);

/** Where the time-axis labels sit, as fractions of the box width, by box width. */
std::vector<double> axisFractions(double boxWidth);

/** Where a time-axis label sits against its mark. */
enum class LabelAnchor { Start, Center, End };

/** The label at 0 starts at its mark, the one at 1 ends at it, the others are centred. */
LabelAnchor axisLabelAnchor(double fraction);

/** Grids never put lines closer than this, in percent of the box. */
inline constexpr double kMinimumGridSpacingPercent = 0.1;

/**
 * Vertical grid lines in percent of the box width: the left edge, then every time step of the view
 * (file seconds, counted from the view's left edge). When the step is finer than 0.1 % of the box
 * only every k-th line is kept, so the lines that remain still fall on the step.
 */
std::vector<double> verticalGridPositions(double gridTimeStep, double viewDuration);

/** Offset of the first horizontal line and spacing of the next ones, in percent of the box height. */
struct HorizontalGridSpacing {
    double offsetPercent = 0;
    double spacingPercent = 25;
};

/** A spectrogram's horizontal grid on whole multiples of the frequency step (displayed Hz). */
HorizontalGridSpacing spectrogramHorizontalGrid(double displayedMin, double displayedMax,
                                                double frequencyStep);

/** An oscillogram's horizontal grid: quarters of the box. */
inline constexpr HorizontalGridSpacing kOscillogramHorizontalGrid{0, 25};

/** Horizontal line positions in percent of the box height, from the top. */
std::vector<double> horizontalGridPositions(HorizontalGridSpacing spacing);

} // namespace kolibra
