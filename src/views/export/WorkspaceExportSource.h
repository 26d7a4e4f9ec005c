#pragma once

#include "views/export/CanvasExport.h"

#include <QImage>
#include <QSizeF>
#include <optional>
#include <vector>

namespace kolibra {

class Workspace;

/** A graph canvas on screen, as the export finds it: which graph of which lane, its size and picture. */
struct ShownCanvas {
    ExportPanel::Kind kind = ExportPanel::Kind::Spectrogram;
    int lane = 0;
    QSizeF size;
    QImage picture;
};

/** Titles of the panels, in the window's language. */
struct ExportTitles {
    QString oscillogram;
    QString spectrogram;
};

/**
 * The export's panels from the open sequence: one per shown canvas with a size, in the order given
 * (the screen's), each redrawn from the lane's audio window or current tiles. `axisBox` is the box the
 * screen's time axes follow.
 */
ExportSource workspaceExportSource(const Workspace& workspace, const std::vector<ShownCanvas>& canvases,
                                   std::optional<QSizeF> axisBox, const ExportTitles& titles, bool darkTheme);

} // namespace kolibra
