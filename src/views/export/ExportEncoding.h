#pragma once

#include "host/Result.h"

#include <QByteArray>
#include <QImage>
#include <QString>

namespace kolibra {

/** True for the three export formats: "png", "jpg" and "svg". */
bool isExportFormat(const QString& format);

/**
 * The file bytes of a composed picture: a PNG, a JPEG at quality 94, or an SVG text holding the PNG as
 * one base64 image. No resolution is written.
 */
Result<QByteArray> encodeCanvasExport(const QImage& image, const QString& format);

} // namespace kolibra
