#pragma once

#include "views/spectral/SpectrogramFrames.h"

#include <QImage>
#include <QRgb>
#include <QSize>
#include <QString>
#include <cstdint>
#include <span>

namespace kolibra {

/** A finished tile as the renderer reads it: its absolute sample range and its frame block. */
struct SpectrogramTileView {
    std::int64_t startSample = 0;
    std::int64_t endSample = 0;
    const SpectrogramFrames* spectrogram = nullptr;
};

/** Everything one lane's spectrogram picture depends on. */
struct SpectrogramRenderInput {
    std::span<const SpectrogramTileView> tiles; ///< sorted by startSample
    double viewStart = 0;                       ///< the view the tiles were computed for
    double viewDuration = 0;
    double frequencyMin = 0; ///< file Hz at the bottom edge
    double frequencyMax = 0; ///< file Hz at the top edge
    double sampleRate = 0;   ///< file sample rate
    QString palette = QStringLiteral("prism");
    double contrast = 0;
    double threshold = -120;
};

/** Background of a cleared spectrogram and of every graph box: "#111824" dark, "#ffffff" light. */
QRgb graphBackground(bool darkTheme);

/** Whether a picture can be drawn: a sample rate, a view duration and a non-empty band. */
bool canRenderSpectrogram(const SpectrogramRenderInput& input);

/** Reallocates the image only when its size changes, so a canvas keeps one buffer. */
void ensureCanvas(QImage& image, QSize size);

/**
 * An 8-bit image whose colour table is that of the palette and contrast: every colour the renderer
 * can write is one of those 256, so it draws the same picture as indices, a third of the bytes (for
 * files that are written once and never drawn over).
 */
QImage indexedSpectrogramCanvas(QSize size, QStringView paletteKey, double contrast);

/** What happens to the columns that no tile covers. */
enum class UncoveredColumns {
    Silence, ///< drawn in the colour of -120 dB, as on screen
    Keep,    ///< left as they are, so tiles can be drawn one after another into one image
};

/**
 * Draws the spectrogram into the whole image, bilinear in time and frequency, placing tiles by
 * absolute sample position; columns without a tile show the colour of -120 dB. Returns false,
 * leaving the image untouched, when canRenderSpectrogram() is false. The image is RGB32, or an
 * indexed canvas of the same palette and contrast, which receives colour-table indices.
 */
bool renderSpectrogram(QImage& image, const SpectrogramRenderInput& input,
                       UncoveredColumns uncovered = UncoveredColumns::Silence);

} // namespace kolibra
