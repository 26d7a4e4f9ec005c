#pragma once

#include "shell/Settings.h"
#include "views/export/ExportPanel.h"
#include "views/render/GraphPanelChrome.h"
#include "views/render/GraphPictures.h"

namespace kolibra {

/**
 * A lane's spectrogram for export: redrawn from the lane's current tiles at any size, without the
 * screen's pixel cap and without computing anything new. Tags and ticks follow the screen's chrome.
 */
ExportPanel spectrogramExportPanel(const QString& title, QSizeF canvasSize, LaneSpectrogram lane,
                                   double sampleRate, const AppliedSettings& settings,
                                   const GraphChromeView& view);

/** A lane's oscillogram for export: redrawn with the export's scale, so its lines grow with it. */
ExportPanel oscillogramExportPanel(const QString& title, QSizeF canvasSize, OscillogramSource source,
                                   const AppliedSettings& settings, bool darkTheme,
                                   const GraphChromeView& view);

/**
 * A spectrogram panel whose plot `render` draws, for a caller that computes the picture as it draws it
 * (the command line, which never holds a long file's tiles): the chrome of spectrogramExportPanel.
 */
ExportPanel spectrogramExportPanel(const QString& title, QSizeF canvasSize, ExportPanel::Render render,
                                   const AppliedSettings& settings, const GraphChromeView& view);

/** An oscillogram panel whose plot `render` draws: the chrome of oscillogramExportPanel. */
ExportPanel oscillogramExportPanel(const QString& title, QSizeF canvasSize, ExportPanel::Render render,
                                   const AppliedSettings& settings, bool darkTheme,
                                   const GraphChromeView& view);

/** The time axis and grids every panel of the export shares, those of the screen's spectrogram. */
ExportFrame exportFrame(const AppliedSettings& settings, const GraphChromeView& view);

} // namespace kolibra
