/*
 * Turns panel sizes into an output scale and plot heights. The natural size sets the scale through
 * its width, and whatever height the fixed bands leave is then shared among the plots, so an
 * output of other proportions stretches the plots but not the text.
 */
#include "views/export/ExportLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kolibra {

namespace {

double canvasSide(double side) {
    return std::max(1.0, side);
}

} // namespace

// One canvas of 800 x 200 gives 82 + 800 + 10 = 892 by 36 + 200 + 28 = 264. Canvas sides below 1
// count as 1, which also keeps the later division by their sum away from zero.
std::optional<QSize> naturalExportSize(const std::vector<ExportPanel>& panels) {
    double width = 0;
    double height = 0;
    for (const ExportPanel& panel : panels) {
        width = std::max(width, exportUnits::leftMargin + canvasSide(panel.canvasSize.width()) +
                                    exportUnits::rightMargin);
        height += exportUnits::header + canvasSide(panel.canvasSize.height()) + exportUnits::timeAxis;
    }
    if (panels.empty()) {
        return std::nullopt;
    }
    return QSize(int(std::lround(width)), int(std::lround(height)));
}

ExportLayout layOutExport(const std::vector<ExportPanel>& panels, QSize natural, QSize output) {
    ExportLayout layout;
    const double n = double(panels.size());
    const double outWidth = std::max(1, output.width());
    const double outHeight = std::max(1, output.height());
    const double chrome = n * (exportUnits::header + exportUnits::timeAxis);
    // For canvases 200 and 400 high, both 800 wide, and an output of 1784 x 1000, the width gives
    // scale 2. The height is then 500 units, the bands take 128, and the remaining 372 split into
    // 124 and 248.
    layout.scale = std::max(std::numeric_limits<double>::min(),
                            std::min(outWidth / std::max(1, natural.width()), outHeight / (chrome + n)));
    layout.width = outWidth / layout.scale;
    layout.height = outHeight / layout.scale;
    layout.plotWidth = std::max(1.0, layout.width - exportUnits::leftMargin - exportUnits::rightMargin);

    const double total = std::max(n, layout.height - chrome);
    double screenTotal = 0;
    for (const ExportPanel& panel : panels) {
        screenTotal += canvasSide(panel.canvasSize.height());
    }
    double given = 0;
    for (std::size_t i = 0; i < panels.size(); ++i) {
        // The last plot takes the remainder, so rounding leaves no gap at the bottom.
        const double share = i + 1 == panels.size()
                                 ? total - given
                                 : total * canvasSide(panels[i].canvasSize.height()) / screenTotal;
        // What the earlier plots really got, so that the plots fill the height between them.
        layout.plotHeights.push_back(std::max(1.0, share));
        given += layout.plotHeights.back();
    }
    return layout;
}

} // namespace kolibra
