// Any bytes as a WAV file on disk, read through the sample-range command with a start and count taken from
// the first 16 bytes: an answer consistent with its header, or an error text.
#include "audio/SampleRangeResponse.h"
#include "host/SampleRangeReader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // In memory when possible: the file is rewritten for every input.
    static QTemporaryDir directory(QDir(QStringLiteral("/dev/shm")).exists()
                                       ? QStringLiteral("/dev/shm/kolibra-fuzz-XXXXXX")
                                       : QDir::tempPath() + QStringLiteral("/kolibra-fuzz-XXXXXX"));
    static kolibra::SampleRangeReader reader;
    if (size < 16) {
        return 0;
    }
    std::uint64_t start = 0;
    std::uint64_t count = 0;
    std::memcpy(&start, data, 8);
    std::memcpy(&count, data + 8, 8);
    count %= 2'000'002; // both sides of the limit
    const QString path = directory.filePath(QStringLiteral("input.wav"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::abort();
    }
    file.write(reinterpret_cast<const char*>(data + 16), static_cast<qint64>(size - 16));
    file.close();
    const auto response = reader.read(path, start, count);
    if (!response) {
        return 0;
    }
    const auto decoded = kolibra::SampleRangeResponse::decode(*response);
    if (!decoded || decoded->sampleCount() > count || decoded->startSample() > start ||
        response->size() !=
            static_cast<qsizetype>(32 + 4 * decoded->sampleCount() * decoded->channelCount())) {
        std::abort();
    }
    return 0;
}
