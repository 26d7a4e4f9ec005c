#include "host/WavHeaderReader.h"

#include "host/WavFileSource.h"
#include "host/WavHeaderParser.h"

#include <QFile>

namespace kolibra {

Result<WavMetadata> readWavMetadata(QIODevice& file) {
    WavFileSource source(file);
    return parseWavHeader(source, MissingFormatRule::ZeroFormatCode);
}

Result<WavMetadata> readWavMetadata(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        return Failure{file.errorString()};
    }
    return readWavMetadata(file);
}

} // namespace kolibra
