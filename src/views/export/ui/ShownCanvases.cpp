/*
 * Collects the canvases of the panels that the graph area has, lane by lane, for use by an export.
 * A null panel pointer means that the lane lacks that graph, and it is skipped without a
 * placeholder, so a canvas's position in the list is not its lane; the lane is stored in the entry
 * itself.
 */
#include "views/export/ui/ShownCanvases.h"

#include "views/render/ui/GraphArea.h"
#include "views/render/ui/OscillogramPanel.h"
#include "views/render/ui/SpectrogramPanel.h"

namespace kolibra {

std::vector<ShownCanvas> shownCanvases(const GraphArea& graphs) {
    std::vector<ShownCanvas> canvases;
    for (int lane = 0; lane < graphs.laneCount(); ++lane) {
        if (const GraphPanel* oscillogram = graphs.oscillogramPanel(lane)) {
            canvases.push_back(
                {ExportPanel::Kind::Waveform, lane, oscillogram->boxRect().size(), oscillogram->canvas()});
        }
        if (const GraphPanel* spectrogram = graphs.spectrogramPanel(lane)) {
            canvases.push_back(
                {ExportPanel::Kind::Spectrogram, lane, spectrogram->boxRect().size(), spectrogram->canvas()});
        }
    }
    return canvases;
}

} // namespace kolibra
