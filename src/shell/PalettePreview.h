#pragma once

#include <QGradientStops>
#include <QString>

namespace kolibra {

/** A spectrogram palette as the palette choice shows it: its key, its name and its colour ramp. */
struct PalettePreview {
    QString key;
    QString label;
    /** Weakest level at 0, strongest at 1. */
    QGradientStops stops;
};

} // namespace kolibra
