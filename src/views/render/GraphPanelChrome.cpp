/*
 * Gathers the texts, axis labels and grid positions shown around a graph panel into one plain
 * value, without drawing anything. Each of the three panel builders fills in the title and tags,
 * then the axes and grids, and finishes with the shared grid style. Tick and line positions come
 * mostly from the GraphAxes functions, while the wording of times and frequencies comes from the
 * display format helpers. File values are passed on together with the interpretation factor, so
 * that labels and grid agree on displayed units.
 */
#include "GraphPanelChrome.h"

#include "views/navigation/DisplayFormat.h"
#include "views/render/GraphAxes.h"

#include <QLocale>
#include <algorithm>

namespace kolibra {

namespace {

using Tag = GraphPanelChrome::Tag;
using TagKind = GraphPanelChrome::TagKind;

std::vector<Tag> spectralTags(const SpectralSettings& settings) {
    return {{QStringLiteral("FFT ") + QString::number(settings.fftSize), TagKind::Pill},
            {settings.windowKind, TagKind::Pill},
            {overlapTagText(settings.overlap), TagKind::Pill}};
}

void applyGridStyle(GraphPanelChrome& chrome, const AppliedSettings& settings, bool darkTheme) {
    chrome.gridColor = QColor(settings.gridColor);
    // Opacity is limited to 0 to 1 whatever the setting holds.
    chrome.gridOpacity = std::clamp(settings.gridOpacity, 0.0, 1.0);
    chrome.darkTheme = darkTheme;
}

// The grid step is in displayed Hz, so both band edges are multiplied by the factor before the
// grid is worked out. An empty result means no lines.
std::vector<double> spectrogramHorizontalLines(const AppliedSettings& settings, const GraphChromeView& view) {
    if (!settings.showHorizontalGrid) {
        return {};
    }
    return horizontalGridPositions(spectrogramHorizontalGrid(
        view.frequencyMin * view.factor, view.frequencyMax * view.factor, settings.gridFrequencyStep));
}

std::vector<GraphPanelChrome::AxisLabel> frequencyAxis(const GraphChromeView& view) {
    std::vector<GraphPanelChrome::AxisLabel> labels;
    for (const FrequencyTick& tick :
         frequencyTicks(view.frequencyMin, view.frequencyMax, view.factor, view.spectrogramBox.height())) {
        labels.push_back({tick.topPercent, tick.label});
    }
    return labels;
}

} // namespace

QString overlapTagText(double overlap) {
    // The shortest form that reads back as the same number: 75 gives "75 %" and 87.5 gives "87.5
    // %".
    return QString::number(overlap, 'g', QLocale::FloatingPointShortest) + QStringLiteral(" %");
}

// Both panel kinds take the width of the spectrogram box, so their time labels fall at the same
// fractions. A view starting at 2 s and lasting 4 s in a box 1000 wide has labels for file times
// 2, 3, 4, 5 and 6 s, each converted by displayTime.
std::vector<GraphPanelChrome::AxisLabel> timeAxisLabels(const GraphChromeView& view) {
    std::vector<GraphPanelChrome::AxisLabel> labels;
    for (double fraction : axisFractions(view.spectrogramBox.width())) {
        labels.push_back({fraction, displayTime(view.viewStart + view.viewDuration * fraction, view.factor)});
    }
    return labels;
}

namespace {

// Both panels open with the same title and tags: the lane, then the spectral settings.
GraphPanelChrome panelHeader(const QString& title, const QString& laneLabel,
                             const AppliedSettings& settings) {
    GraphPanelChrome chrome;
    chrome.title = title;
    chrome.tags.push_back({laneLabel, TagKind::Channel});
    for (Tag& tag : spectralTags(settings.spectral)) {
        // The tags come from a temporary vector that lives until the loop ends, so their texts can
        // be moved out.
        chrome.tags.push_back(std::move(tag));
    }
    return chrome;
}

} // namespace

// Adds the frequency band as the last tag, after the lane and spectral tags, because tag order is
// display order. The amplitude scale takes the same palette, contrast and threshold settings that
// makeSpectrogramPicture hands to the renderer, so the two must stay in step.
GraphPanelChrome spectrogramChrome(const QString& title, const QString& laneLabel,
                                   const AppliedSettings& settings, bool darkTheme,
                                   const GraphChromeView& view) {
    GraphPanelChrome chrome = panelHeader(title, laneLabel, settings);
    chrome.tags.push_back({displayFrequency(view.frequencyMin, view.factor) + QStringLiteral(" - ") +
                               displayFrequency(view.frequencyMax, view.factor),
                           TagKind::Small});
    chrome.amplitudeScale = GraphPanelChrome::AmplitudeScale{
        settings.spectrogramPalette, settings.spectrogramContrast, settings.spectral.threshold};
    chrome.verticalAxis = frequencyAxis(view);
    chrome.timeAxis = timeAxisLabels(view);
    // With the setting off the vector stays empty, which leaves out the left edge line too.
    if (settings.showVerticalGrid) {
        chrome.verticalGrid = verticalGridPositions(settings.gridTimeStep, view.viewDuration);
    }
    chrome.horizontalGrid = spectrogramHorizontalLines(settings, view);
    applyGridStyle(chrome, settings, darkTheme);
    return chrome;
}

GraphPanelChrome oscillogramChrome(const QString& title, const QString& laneLabel,
                                   const AppliedSettings& settings, bool darkTheme,
                                   const GraphChromeView& view) {
    GraphPanelChrome chrome = panelHeader(title, laneLabel, settings);
    // The range tag ends at visibleEnd, whereas the time axis runs to viewStart + viewDuration, so
    // the two ends can differ.
    chrome.tags.push_back({displayTime(view.viewStart, view.factor) + QStringLiteral(" - ") +
                               displayTime(view.visibleEnd, view.factor),
                           TagKind::Small});
    // The labels stay +1 / 0 / -1 whatever the amplitude scale.
    chrome.verticalAxis = {{0, QStringLiteral("+1")}, {50, QStringLiteral("0")}, {100, QStringLiteral("-1")}};
    chrome.timeAxis = timeAxisLabels(view);
    if (settings.showVerticalGrid) {
        chrome.verticalGrid = verticalGridPositions(settings.gridTimeStep, view.viewDuration);
    }
    if (settings.showHorizontalGrid) {
        // Lines fall at 0, 25, 50, 75 and 100 %; the frequency step plays no part, since the
        // vertical axis here is amplitude.
        chrome.horizontalGrid = horizontalGridPositions(kOscillogramHorizontalGrid);
    }
    applyGridStyle(chrome, settings, darkTheme);
    return chrome;
}

// Has no lane tag and no vertical grid, whatever the grid setting says. The frequency axis and
// horizontal grid still follow the view's band.
GraphPanelChrome blankSpectrogramChrome(const QString& title, const AppliedSettings& settings, bool darkTheme,
                                        const GraphChromeView& view) {
    GraphPanelChrome chrome;
    chrome.title = title;
    chrome.tags = spectralTags(settings.spectral);
    chrome.tags.push_back({displayFrequency(view.frequencyMin, view.factor) + QStringLiteral(" —") +
                               QStringLiteral(" ") + displayFrequency(view.frequencyMax, view.factor),
                           TagKind::Small});
    chrome.amplitudeScale = GraphPanelChrome::AmplitudeScale{
        settings.spectrogramPalette, settings.spectrogramContrast, settings.spectral.threshold};
    chrome.verticalAxis = frequencyAxis(view);
    const QString zero = QStringLiteral("00:00.000");
    // The labels at both ends are fixed at zero instead of being computed from the view.
    chrome.timeAxis = {{0, zero}, {1, zero}};
    chrome.horizontalGrid = spectrogramHorizontalLines(settings, view);
    applyGridStyle(chrome, settings, darkTheme);
    return chrome;
}

} // namespace kolibra
