/*
 * Pure size rules for the export dialog, which keep every output side at least 1.
 */
#include "views/export/CanvasExportSettings.h"

#include <algorithm>
#include <cmath>

namespace kolibra {

CanvasExportSettings openedCanvasExport(CanvasExportSettings settings) {
    settings.width = CanvasExportSettings::openingSize.width();
    settings.height = CanvasExportSettings::openingSize.height();
    return settings;
}

CanvasExportSettings withResolution(CanvasExportSettings settings, int dpi) {
    // From 300 to 150 dpi the ratio is 0.5, so 3000 x 1400 becomes 1500 x 700.
    const double ratio = double(dpi) / std::max(1, settings.dpi);
    settings.width = std::max(1, int(std::lround(settings.width * ratio)));
    settings.height = std::max(1, int(std::lround(settings.height * ratio)));
    settings.dpi = dpi;
    return settings;
}

int exportSide(int typed) {
    return std::max(1, typed);
}

QSize previewBoxSize(QSize output, QSize windowSize) {
    const double maxWidth = std::max(180, std::min(600, windowSize.width() - 80));
    const double maxHeight = std::max(100, std::min(320, windowSize.height() - 420));
    const double width = std::max(1, output.width());
    const double height = std::max(1, output.height());
    // The tighter side decides: 3000 x 1400 in a 1280 x 800 window has limits 600 x 320, so r is
    // 0.2 and the box 600 x 280.
    const double r = std::min(maxWidth / width, maxHeight / height);
    // The minimums apply after scaling, so a very flat output loses its proportions.
    return {std::max(180, int(std::lround(width * r))), std::max(100, int(std::lround(height * r)))};
}

} // namespace kolibra
