#pragma once

#include <QSize>
#include <QString>
#include <array>

namespace kolibra {

/** The export dialog's choices, kept while the main window lives (never stored). */
struct CanvasExportSettings {
    static constexpr std::array<int, 5> resolutions{72, 96, 150, 300, 600};
    static constexpr QSize openingSize{3000, 1400};

    QString format = QStringLiteral("png"); ///< "png", "jpg" or "svg"
    int dpi = 300;
    int width = openingSize.width();
    int height = openingSize.height();
    bool showTitle = true;

    bool operator==(const CanvasExportSettings&) const = default;
};

/** The settings as the dialog opens: the size back to 3000 x 1400, format, resolution and title kept. */
CanvasExportSettings openedCanvasExport(CanvasExportSettings settings);

/** A new resolution scales the size by new / old, each side rounded and at least 1. */
CanvasExportSettings withResolution(CanvasExportSettings settings, int dpi);

/** A typed side: below 1 becomes 1. */
int exportSide(int typed);

/**
 * The preview box for an output size, inside the limit fixed when the dialog opens from the window's
 * size: the output's proportions, at least 180 x 100.
 */
QSize previewBoxSize(QSize output, QSize windowSize);

} // namespace kolibra
