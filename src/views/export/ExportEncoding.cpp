#include "views/export/ExportEncoding.h"

#include <QBuffer>
#include <QImageWriter>

namespace kolibra {

namespace {

Result<QByteArray> encodeImage(const QImage& image, const char* format, int quality) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (quality >= 0) {
        writer.setQuality(quality);
    }
    if (!writer.write(image)) {
        return Failure{writer.errorString()};
    }
    return bytes;
}

// Qt's encoders always write the image's resolution. The export promises a size in pixels only (the
// DPI choice only scales it), so the resolution is taken out again: a viewer then prints at its own.

/** Drops the PNG's pHYs chunk, the only place a PNG keeps a resolution. */
QByteArray withoutPngResolution(const QByteArray& png) {
    constexpr qsizetype signature = 8;
    QByteArray out = png.left(signature);
    qsizetype at = signature;
    while (at + 12 <= png.size()) {
        const auto length =
            qsizetype((quint32(quint8(png[at])) << 24) | (quint32(quint8(png[at + 1])) << 16) |
                      (quint32(quint8(png[at + 2])) << 8) | quint32(quint8(png[at + 3])));
        const qsizetype chunk = 12 + length;
        if (length < 0 || at + chunk > png.size()) {
            return png; // not the layout Qt writes: leave it whole rather than damage it
        }
        if (png.mid(at + 4, 4) != "pHYs") {
            out += png.mid(at, chunk);
        }
        at += chunk;
    }
    return at == png.size() ? out : png;
}

/** Sets the JFIF density to "no unit, 1:1", a pixel aspect ratio and no resolution. */
QByteArray withoutJpegResolution(QByteArray jpeg) {
    if (jpeg.size() > 18 && jpeg.startsWith("\xFF\xD8\xFF\xE0") &&
        jpeg.mid(6, 5) == QByteArray("JFIF\0", 5)) {
        jpeg.replace(13, 5, QByteArray("\0\0\1\0\1", 5));
    }
    return jpeg;
}

} // namespace

bool isExportFormat(const QString& format) {
    return format == u"png" || format == u"jpg" || format == u"svg";
}

Result<QByteArray> encodeCanvasExport(const QImage& image, const QString& format) {
    if (image.isNull()) {
        return Failure{QStringLiteral("There is no picture to encode.")};
    }
    if (format == u"jpg") {
        Result<QByteArray> jpeg = encodeImage(image, "jpeg", 94);
        return jpeg.ok() ? Result<QByteArray>(withoutJpegResolution(*jpeg)) : jpeg;
    }
    Result<QByteArray> png = encodeImage(image, "png", -1);
    if (!png.ok()) {
        return png;
    }
    png = withoutPngResolution(*png);
    if (format == u"png") {
        return png;
    }
    if (format != u"svg") {
        return Failure{QStringLiteral("Unsupported export format.")};
    }
    const QByteArray width = QByteArray::number(image.width());
    const QByteArray height = QByteArray::number(image.height());
    return QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"") + width + "\" height=\"" +
           height + "\" viewBox=\"0 0 " + width + ' ' + height +
           "\"><image width=\"100%\" height=\"100%\" href=\"data:image/png;base64," + png->toBase64() +
           "\"/></svg>";
}

} // namespace kolibra
