#pragma once

#include "shell/Settings.h"

#include <QColor>
#include <QSizeF>
#include <QString>
#include <optional>
#include <vector>

namespace kolibra {

/** What a graph panel shows around its drawing box: header, axes and grids. */
struct GraphPanelChrome {
    enum class TagKind { Pill, Channel, Small };

    struct Tag {
        QString text;
        TagKind kind = TagKind::Pill;
        bool operator==(const Tag&) const = default;
    };

    /** A label at a place along an axis: percent from the top, or a fraction of the width. */
    struct AxisLabel {
        double position = 0;
        QString text;
        bool operator==(const AxisLabel&) const = default;
    };

    struct AmplitudeScale {
        QString palette;
        double contrast = 0;
        double threshold = -120;
    };

    QString title;
    std::vector<Tag> tags; ///< in order, drawn right-aligned
    std::optional<AmplitudeScale> amplitudeScale;
    std::vector<AxisLabel> verticalAxis; ///< percent from the top of the box
    std::vector<AxisLabel> timeAxis;     ///< fractions of the box width
    std::vector<double> verticalGrid;    ///< percent of the box width
    std::vector<double> horizontalGrid;  ///< percent of the box height
    QColor gridColor;
    double gridOpacity = 0;
    bool darkTheme = false;
};

/** The view a panel's chrome reads; times and frequencies are file values. */
struct GraphChromeView {
    double viewStart = 0;
    double viewDuration = 0;
    double visibleEnd = 0;
    double frequencyMin = 0;
    double frequencyMax = 0;
    double factor = 1;                ///< the interpretation factor S
    QSizeF spectrogramBox{1000, 500}; ///< first lane's spectrogram box, layout pixels
};

/** The overlap as the tags show it: the setting and " %". */
QString overlapTagText(double overlap);

/** Time-axis labels displayTime(start + duration x a) at the axis fractions of the box width. */
std::vector<GraphPanelChrome::AxisLabel> timeAxisLabels(const GraphChromeView& view);

GraphPanelChrome spectrogramChrome(const QString& title, const QString& laneLabel,
                                   const AppliedSettings& settings, bool darkTheme,
                                   const GraphChromeView& view);

GraphPanelChrome oscillogramChrome(const QString& title, const QString& laneLabel,
                                   const AppliedSettings& settings, bool darkTheme,
                                   const GraphChromeView& view);

/** The single spectrogram panel shown while the open sequence has no samples. */
GraphPanelChrome blankSpectrogramChrome(const QString& title, const AppliedSettings& settings, bool darkTheme,
                                        const GraphChromeView& view);

} // namespace kolibra
