/*
 * Gathers what an export needs from the open workspace. One view, filled from the viewport, feeds
 * both the shared frame and the panels, so axes, grids and redrawn plots describe the same time
 * and frequency range. Canvases are then turned into panels in the order given.
 */
#include "views/export/WorkspaceExportSource.h"

#include "shell/SettingsModel.h"
#include "views/export/ExportPanels.h"
#include "views/navigation/Viewport.h"
#include "views/workspace/Workspace.h"

namespace kolibra {

ExportSource workspaceExportSource(const Workspace& workspace, const std::vector<ShownCanvas>& canvases,
                                   std::optional<QSizeF> axisBox, const ExportTitles& titles,
                                   bool darkTheme) {
    const AppliedSettings& settings = workspace.settings().applied();
    const AudioDocumentState& doc = workspace.document().state();
    const Viewport& v = workspace.view().viewport();
    GraphChromeView view;
    view.viewStart = v.start;
    view.viewDuration = v.duration;
    view.visibleEnd = visibleEnd(v, doc.duration);
    view.frequencyMin = v.frequencyMin;
    view.frequencyMax = v.frequencyMax;
    view.factor = workspace.interpretationFactor();
    // Without a box the view keeps its own default.
    if (axisBox) {
        view.spectrogramBox = *axisBox;
    }

    ExportSource source;
    source.frame = exportFrame(settings, view);
    // An empty path leaves recordingPath unset instead of storing an empty string.
    if (const QString path = workspace.activePath(); !path.isEmpty()) {
        source.recordingPath = path;
    }
    const std::vector<PanelEntry> lanes = workspace.panels();
    const std::vector<LaneSpectrogram>& spectrograms = workspace.spectrogram().spectrograms();
    for (const ShownCanvas& canvas : canvases) {
        // Canvases whose lane no longer exists or that have no area are skipped, so there can be
        // fewer panels than canvases.
        if (canvas.lane < 0 || std::size_t(canvas.lane) >= lanes.size() || canvas.size.width() <= 0 ||
            canvas.size.height() <= 0) {
            continue;
        }
        const PanelEntry& entry = lanes[std::size_t(canvas.lane)];
        ExportPanel panel;
        if (canvas.kind == ExportPanel::Kind::Waveform) {
            panel =
                oscillogramExportPanel(titles.oscillogram, canvas.size,
                                       {doc.channels[std::size_t(entry.channel)], doc.audioWindowStartSample,
                                        doc.sampleRate, v.start, v.duration, entry.lane},
                                       settings, darkTheme, view);
        } else {
            // The spectrogram list can be shorter than the lane list; such a lane gets an empty
            // spectrogram and still keeps its panel. The lane is copied here because the panel
            // takes it over, while the workspace keeps its own.
            LaneSpectrogram lane = std::size_t(canvas.lane) < spectrograms.size()
                                       ? spectrograms[std::size_t(canvas.lane)]
                                       : LaneSpectrogram{};
            panel = spectrogramExportPanel(titles.spectrogram, canvas.size, std::move(lane), doc.sampleRate,
                                           settings, view);
        }
        // Set for both kinds after building, since the panel functions do not fill it; the
        // composer needs it when a redraw yields nothing.
        panel.screenCanvas = canvas.picture;
        source.panels.push_back(std::move(panel));
    }
    return source;
}

} // namespace kolibra
