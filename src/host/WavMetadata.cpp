#include "host/WavMetadata.h"

namespace kolibra {

QJsonObject toJson(const WavMetadata& metadata) {
    // Every count fits a qint64 (offsets and sizes are bounded by the file length), so JSON keeps them exact.
    return QJsonObject{
        {QStringLiteral("audioFormat"), metadata.audioFormat},
        {QStringLiteral("channels"), metadata.channels},
        {QStringLiteral("sampleRate"), static_cast<qint64>(metadata.sampleRate)},
        {QStringLiteral("byteRate"), static_cast<qint64>(metadata.byteRate)},
        {QStringLiteral("blockAlign"), metadata.blockAlign},
        {QStringLiteral("bitsPerSample"), metadata.bitsPerSample},
        {QStringLiteral("dataOffset"), static_cast<qint64>(metadata.dataOffset)},
        {QStringLiteral("dataSize"), static_cast<qint64>(metadata.dataSize)},
        {QStringLiteral("sampleCount"), static_cast<qint64>(metadata.sampleCount)},
        {QStringLiteral("duration"), metadata.duration},
    };
}

} // namespace kolibra
