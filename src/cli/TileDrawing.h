#pragma once

#include "host/Result.h"
#include "views/render/SpectrogramRenderer.h"
#include "views/tiles/SpectrogramTiling.h"

#include <QImage>
#include <QString>
#include <cstddef>
#include <functional>
#include <vector>

namespace kolibra::cli {

/** Where a lane's tiles come from and how their frames are computed. */
struct TileSource {
    QString file;
    int channel = 0;
    qint64 totalSamples = 0;
    int fftSize = 512;
    double overlap = 0; ///< the effective overlap
    QString windowKind = QStringLiteral("hann");
    int threads = 0; ///< threads computing tiles; 0: one per core
};

/**
 * Draws the spectrogram of the tiles into `image` with the window's frame computation and renderer,
 * in bounded memory whatever the length: the tiles are computed on the source's threads and each is drawn as
 * it arrives and then let go. Columns no tile covers show silence, as on screen; an input that cannot
 * be drawn (canRenderSpectrogram) leaves the image as it is. `drawn(done)` follows each tile. Answers
 * the number of frames drawn, or why a tile could not be read.
 */
Result<std::size_t> drawSpectrogramTiles(QImage& image, SpectrogramRenderInput input,
                                         const TileSource& source, const std::vector<TileSpan>& tiles,
                                         const std::function<void(std::size_t done)>& drawn = {});

} // namespace kolibra::cli
