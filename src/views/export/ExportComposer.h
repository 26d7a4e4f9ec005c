#pragma once

#include "views/export/ExportPanel.h"

#include <QImage>
#include <QSize>
#include <vector>

namespace kolibra {

/**
 * The shown graphs composed into one opaque picture of `output` pixels: for each panel a header band
 * with its title and tags (and a spectrogram's amplitude ramp), the plot redrawn at its pixel size,
 * grids, frame and ticks, and the time axis. A null image when there is no panel.
 */
QImage composeCanvasExport(const std::vector<ExportPanel>& panels, const ExportFrame& frame, QSize output,
                           bool showTitle);

} // namespace kolibra
