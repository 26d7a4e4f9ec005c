#pragma once

#include "host/Result.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <cstddef>
#include <functional>
#include <optional>

namespace kolibra::cli {

/** How a spectrogram picture is drawn: the options of kolibra-cli spectrogram. */
struct SpectrogramLook {
    int width = 1000;
    int height = 500;
    int fftSize = 512;
    double overlap = 0;
    QString windowKind = QStringLiteral("hann");
    QString palette = QStringLiteral("prism");
    double threshold = -120;
    double contrast = 0;
    std::optional<double> start;
    std::optional<double> end;
    int channel = 0;
};

/** A picture ready to be written, and what it shows. */
struct DrawnPicture {
    QByteArray bytes;
    std::size_t tiles = 0;
    std::size_t frames = 0;
    double seconds = 0; ///< of the recording shown
};

/** What else goes into the drawing: its threads, its progress, the text fields written into the picture. */
struct PictureDrawing {
    int threads = 0; ///< computing tiles; 0: one per core
    std::function<void(std::size_t done, std::size_t total)> progress;
    QList<QPair<QString, QString>> texts;
};

/**
 * The spectrogram of `file` with the window's tile grid, frame computation and renderer, encoded in
 * `format` ("png"). Fails with the reason alone (the caller names the file).
 */
Result<DrawnPicture> drawSpectrogramPicture(const QString& file, const SpectrogramLook& look,
                                            const QByteArray& format, const PictureDrawing& drawing);

} // namespace kolibra::cli
