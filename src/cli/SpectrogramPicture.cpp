#include "SpectrogramPicture.h"

#include "TileDrawing.h"
#include "host/WavHeaderReader.h"
#include "views/render/SpectrogramPalette.h"
#include "views/render/SpectrogramRenderer.h"
#include "views/tiles/SpectrogramTiling.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <algorithm>
#include <cmath>

namespace kolibra::cli {

Result<DrawnPicture> drawSpectrogramPicture(const QString& file, const SpectrogramLook& look,
                                            const QByteArray& format, const PictureDrawing& drawing) {
    const auto metadata = readWavMetadata(file);
    if (!metadata) {
        return Failure{metadata.error()};
    }
    if (look.channel >= metadata->channels) {
        return Failure{
            QStringLiteral("the file has %1 channel(s); channels count from 0").arg(metadata->channels)};
    }
    const double sampleRate = metadata->sampleRate;
    const auto total = static_cast<qint64>(metadata->sampleCount);
    const double viewStart = look.start.value_or(0);
    const double viewEnd = std::min(metadata->duration, look.end.value_or(metadata->duration));
    if (!(viewEnd > viewStart)) {
        return Failure{QStringLiteral("nothing to draw between %1 s and %2 s").arg(viewStart).arg(viewEnd)};
    }

    // The grid the window lays over the same view, with its padding tiles; the picture is as wide as
    // the window's box would be.
    const double viewDuration = viewEnd - viewStart;
    const double overlap = effectiveOverlap(look.overlap, look.width, sampleRate, viewDuration, look.fftSize);
    const auto first = static_cast<qint64>(std::floor(viewStart * sampleRate));
    const auto last = static_cast<qint64>(std::ceil(viewEnd * sampleRate));
    const qint64 visibleStart = std::clamp<qint64>(first, 0, total);
    const qint64 visibleEnd = std::max(visibleStart, std::min(total, last));
    const std::vector<TileSpan> spans =
        tileGrid(visibleStart, visibleEnd, total, tileSamples(sampleRate, look.fftSize));

    SpectrogramRenderInput input;
    input.viewStart = viewStart;
    input.viewDuration = viewDuration;
    input.frequencyMin = 0;
    input.frequencyMax = sampleRate / 2;
    input.sampleRate = sampleRate;
    input.palette = look.palette;
    input.contrast = look.contrast;
    input.threshold = look.threshold;

    // Drawn as colour-table indices: the same picture in a third of the bytes to compress.
    QImage image = indexedSpectrogramCanvas(QSize(look.width, look.height), look.palette, look.contrast);
    const TileSource source{file,    look.channel,    total,          look.fftSize,
                            overlap, look.windowKind, drawing.threads};
    const auto frameCount = drawSpectrogramTiles(image, input, source, spans, [&](std::size_t done) {
        if (drawing.progress) {
            drawing.progress(done, spans.size());
        }
    });
    if (!frameCount.ok()) {
        return Failure{frameCount.error()};
    }
    for (const auto& [key, value] : drawing.texts) {
        image.setText(key, value);
    }

    DrawnPicture picture;
    QBuffer buffer(&picture.bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // zlib's fastest level (11 on Qt's scale of 0 to 100): at the default level a noisy spectrogram
    // takes longer to squeeze than to compute, for a file only a few percent smaller.
    writer.setCompression(11);
    if (!writer.write(image)) {
        return Failure{QStringLiteral("cannot encode the picture: %1").arg(writer.errorString())};
    }
    picture.tiles = spans.size();
    picture.frames = *frameCount;
    picture.seconds = viewDuration;
    return picture;
}

} // namespace kolibra::cli
