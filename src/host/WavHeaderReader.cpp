/*
 * Connects a device to the header parser; the path form opens the file and hands it to the device
 * form, so both take a format code of 0 as missing.
 */
#include "host/WavHeaderReader.h"

#include "host/RegularFile.h"
#include "host/WavFileSource.h"
#include "host/WavHeaderParser.h"

#include <QFile>

namespace kolibra {

Result<WavMetadata> readWavMetadata(QIODevice& file) {
    WavFileSource source(file);
    return parseWavHeader(source, MissingFormatRule::ZeroFormatCode);
}

Result<WavMetadata> readWavMetadata(const QString& path) {
    QFile file;
    if (auto error = openRegularFile(file, path, QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        return Failure{*error};
    }
    return readWavMetadata(file);
}

} // namespace kolibra
