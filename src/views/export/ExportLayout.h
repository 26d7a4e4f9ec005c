#pragma once

#include "views/export/ExportPanel.h"

#include <QSize>
#include <optional>
#include <vector>

namespace kolibra {

/** Layout units of the composition; every length is multiplied by the layout's scale. */
namespace exportUnits {
inline constexpr double header = 36;
inline constexpr double timeAxis = 28;
inline constexpr double leftMargin = 82;
inline constexpr double rightMargin = 10;
inline constexpr double tickHalfLength = 4;
} // namespace exportUnits

/** Width: the widest panel with its margins; height: every panel with its bands. None without panels. */
std::optional<QSize> naturalExportSize(const std::vector<ExportPanel>& panels);

/** Where the panels go in an output of a given pixel size. */
struct ExportLayout {
    double scale = 1; ///< pixels per layout unit
    double width = 0; ///< in layout units
    double height = 0;
    double plotWidth = 1;
    std::vector<double> plotHeights;
};

/**
 * The scale that fits the natural width (or, for very low outputs, one unit per plot) and the plot
 * heights that share what the bands leave, in proportion to the panels' screen heights.
 */
ExportLayout layOutExport(const std::vector<ExportPanel>& panels, QSize natural, QSize output);

} // namespace kolibra
