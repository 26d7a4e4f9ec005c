#include "Subcommands.h"
#include "host/FileExtension.h"
#include "host/PathRules.h"
#include "host/WavHeaderReader.h"

#include <QFile>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace kolibra::cli {

// Answers like read_wav_metadata: the WavMetadata record as JSON, keys in record order, or the error text on
// standard error with status 1.
int runInfo(Arguments arguments) {
    if (arguments.size() != 1) {
        std::fputs("usage: kolibra-cli info FILE\n", stderr);
        return usageStatus;
    }
    const QString path = QFile::decodeName(arguments[0]);
    if (!hasExtension(path, u"wav")) {
        std::fputs("The file must use the .wav extension.\n", stderr);
        return 1;
    }
    const auto metadata = readWavMetadata(path);
    if (!metadata) {
        std::fprintf(stderr, "%s\n", path::textNamingPath(path, metadata.error()).toLocal8Bit().constData());
        return 1;
    }
    nlohmann::ordered_json json;
    json["audioFormat"] = metadata->audioFormat;
    json["channels"] = metadata->channels;
    json["sampleRate"] = metadata->sampleRate;
    json["byteRate"] = metadata->byteRate;
    json["blockAlign"] = metadata->blockAlign;
    json["bitsPerSample"] = metadata->bitsPerSample;
    json["dataOffset"] = metadata->dataOffset;
    json["dataSize"] = metadata->dataSize;
    json["sampleCount"] = metadata->sampleCount;
    json["duration"] = metadata->duration;
    std::printf("%s\n", json.dump(2).c_str());
    return 0;
}

} // namespace kolibra::cli
