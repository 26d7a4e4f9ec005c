/*
 * Builds the export's panels and shared frame from the same chrome functions for tags, ticks and
 * grids. For each graph kind one overload takes a render callback and fills in the chrome, while
 * the other wraps the graph's data in such a callback and passes it on. The callbacks run later,
 * when the composer knows the pixel size, so they own what they draw from. A null image from them
 * tells the composer to use the screen's picture.
 */
#include "views/export/ExportPanels.h"

namespace kolibra {

namespace {

// The screen's tags without the channel label, which the export leaves out.
std::vector<QString> exportTags(const GraphPanelChrome& chrome) {
    // The order of the remaining tags is kept, because the composer places the last one rightmost.
    std::vector<QString> tags;
    for (const GraphPanelChrome::Tag& tag : chrome.tags) {
        if (tag.kind != GraphPanelChrome::TagKind::Channel) {
            tags.push_back(tag.text);
        }
    }
    return tags;
}

} // namespace

ExportPanel spectrogramExportPanel(const QString& title, QSizeF canvasSize, ExportPanel::Render render,
                                   const AppliedSettings& settings, const GraphChromeView& view) {
    const GraphPanelChrome chrome = spectrogramChrome(title, QString(), settings, false, view);
    ExportPanel panel;
    panel.kind = ExportPanel::Kind::Spectrogram;
    panel.title = title;
    panel.canvasSize = canvasSize;
    panel.tags = exportTags(chrome);
    // Setting this is what makes the composer draw the decibel ramp; oscillogram panels leave it
    // unset.
    panel.amplitudeScale = ExportPanel::AmplitudeScale{
        settings.spectrogramPalette, settings.spectrogramContrast, settings.spectral.threshold};
    for (const GraphPanelChrome::AxisLabel& tick : chrome.verticalAxis) {
        // The position is taken over unchanged as a percentage from the top, so 50 is the middle
        // of the plot.
        panel.frequencyTicks.push_back({tick.position, tick.text});
    }
    panel.render = std::move(render);
    return panel;
}

ExportPanel spectrogramExportPanel(const QString& title, QSizeF canvasSize, LaneSpectrogram lane,
                                   double sampleRate, const AppliedSettings& settings,
                                   const GraphChromeView& view) {
    // Built once and shared by copies of the callback, so repeated redraws at other sizes reuse
    // it. It uses the view's frequency range, the same view the tick labels come from.
    std::shared_ptr<const SpectrogramPicture> picture =
        makeSpectrogramPicture(std::move(lane), view.frequencyMin, view.frequencyMax, sampleRate, settings);
    // The scale is ignored: the pixel size alone determines this redraw.
    const auto render = [picture](QSize pixels, double) {
        if (picture->tiles.empty()) {
            return QImage();
        }
        QImage image(pixels, QImage::Format_RGB32);
        // A failed rendering becomes a null image, so a partly drawn one is not used.
        return renderSpectrogram(image, picture->input) ? image : QImage();
    };
    return spectrogramExportPanel(title, canvasSize, render, settings, view);
}

ExportPanel oscillogramExportPanel(const QString& title, QSizeF canvasSize, ExportPanel::Render render,
                                   const AppliedSettings& settings, bool darkTheme,
                                   const GraphChromeView& view) {
    // Only tags are taken from this chrome; the composer draws the fixed +1, 0 and -1 marks for a
    // waveform.
    const GraphPanelChrome chrome = oscillogramChrome(title, QString(), settings, darkTheme, view);
    ExportPanel panel;
    panel.kind = ExportPanel::Kind::Waveform;
    panel.title = title;
    panel.canvasSize = canvasSize;
    panel.tags = exportTags(chrome);
    panel.render = std::move(render);
    return panel;
}

ExportPanel oscillogramExportPanel(const QString& title, QSizeF canvasSize, OscillogramSource source,
                                   const AppliedSettings& settings, bool darkTheme,
                                   const GraphChromeView& view) {
    // Source and settings are captured by value, so the panel can be rendered after the caller's
    // objects are gone. Unlike the spectrogram's, the picture is made anew in each call, because
    // it depends on the scale.
    const auto render = [source = std::move(source), settings, darkTheme](QSize pixels, double scale) {
        if (source.samples.isEmpty()) {
            return QImage();
        }
        const std::shared_ptr<const OscillogramPicture> picture =
            makeOscillogramPicture(source, settings, darkTheme, scale);
        QImage image(pixels, QImage::Format_RGB32);
        return renderOscillogram(image, picture->input) ? image : QImage();
    };
    // The lambda selects the overload that takes a Render, which adds the chrome.
    return oscillogramExportPanel(title, canvasSize, render, settings, darkTheme, view);
}

ExportFrame exportFrame(const AppliedSettings& settings, const GraphChromeView& view) {
    const GraphPanelChrome chrome = spectrogramChrome(QString(), QString(), settings, false, view);
    ExportFrame frame;
    for (const GraphPanelChrome::AxisLabel& label : chrome.timeAxis) {
        // Here the position is a fraction of the plot width, so 0.5 is the middle, unlike the
        // percentages of the vertical axis and the grids.
        frame.timeAxis.push_back({label.position, label.text});
    }
    frame.verticalGrid = chrome.verticalGrid;
    frame.horizontalGrid = chrome.horizontalGrid;
    frame.gridColor = settings.gridColor;
    frame.gridOpacity = settings.gridOpacity;
    return frame;
}

} // namespace kolibra
