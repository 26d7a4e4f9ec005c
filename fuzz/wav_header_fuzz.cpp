// Any bytes as a WAV file: the host's header reader (through a QIODevice, as on disk) and the whole-file
// decoder must answer a record or an error text, never crash, hang or read out of bounds.
#include "audio/WavCodec.h"
#include "host/WavHeaderReader.h"

#include <QBuffer>
#include <cstdlib>

static volatile float sink;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    const auto header = kolibra::readWavMetadata(device);
    const auto decoded = kolibra::decodeWav({data, size});
    // The two readers share the rules: they differ only on a format code of 0 and on depths, which only the
    // whole-file decoder checks.
    if (!header.ok()) {
        const bool formatZero =
            header.error() == QStringLiteral("The WAV fmt and data chunks are required.") &&
            decoded.error() == QStringLiteral("Unsupported WAV format 0. Use PCM or IEEE Float WAV.");
        if (decoded.ok() || (decoded.error() != header.error() && !formatZero)) {
            std::abort();
        }
    } else if (!decoded.ok() && !decoded.error().startsWith(QStringLiteral("Unsupported "))) {
        std::abort();
    }
    if (header.ok() && header->dataOffset + header->dataSize > size) {
        std::abort();
    }
    float sum = 0.0F;
    if (decoded.ok()) {
        for (const auto& channel : decoded->channels) {
            if (header.ok() && static_cast<std::uint64_t>(channel.size()) != header->sampleCount) {
                std::abort();
            }
            for (float sample : channel) {
                sum += sample;
            }
        }
    }
    sink = sum;
    return 0;
}
