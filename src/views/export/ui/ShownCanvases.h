#pragma once

#include "views/export/WorkspaceExportSource.h"

#include <vector>

namespace kolibra {

class GraphArea;

/** The graph canvases on screen, top to bottom: per lane the oscillogram, then the spectrogram. */
std::vector<ShownCanvas> shownCanvases(const GraphArea& graphs);

} // namespace kolibra
