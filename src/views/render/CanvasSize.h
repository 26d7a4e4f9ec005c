#pragma once

#include <QSize>
#include <QSizeF>

namespace kolibra {

/** Spectrogram canvases never exceed this many device pixels on screen. */
inline constexpr double kSpectrogramPixelCap = 1'000'000;

/**
 * The device-pixel size of a graph canvas for a box in layout pixels: each side floor(side x ratio),
 * at least 1. With a pixel cap, an area above it is scaled down by sqrt(cap / area) on both sides.
 */
QSize canvasPixelSize(QSizeF box, double devicePixelRatio, double pixelCap = 0);

} // namespace kolibra
