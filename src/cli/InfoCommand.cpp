#include "Subcommands.h"
#include "host/FileExtension.h"
#include "host/PathRules.h"
#include "host/WavChunks.h"
#include "host/WavHeaderReader.h"
#include "metadata/RecordingMetadata.h"

#include <QFile>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace kolibra::cli {

// Answers like read_wav_metadata: the WavMetadata record as JSON, keys in record order, followed by the
// container, the metadata chunks and the GUANO fields; or the error text on standard error with status 1.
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
    const auto chunks = readWavChunks(path);
    if (!chunks) {
        std::fprintf(stderr, "%s\n", path::textNamingPath(path, chunks.error()).toLocal8Bit().constData());
        return 1;
    }
    json["container"] = containerName(chunks->container).toStdString();
    json["metadataChunks"] = nlohmann::ordered_json::array();
    for (const WavChunk& chunk : chunks->chunks) {
        json["metadataChunks"].push_back({{"id", QString::fromLatin1(chunk.id).toStdString()},
                                          {"size", chunk.size},
                                          {"afterData", chunk.afterData}});
    }
    const RecordingMetadataPtr recording = recordingMetadataFrom(*chunks, *metadata);
    if (recording && recording->guano && !recording->guano->notText) {
        json["guano"] = guanoToJson(*recording->guano);
    } else {
        json["guano"] = nullptr;
    }
    // What could not be read is said beside the answer, which stays valid JSON.
    if (const auto size = recording ? recording->unreadGuanoSize() : std::nullopt) {
        std::fprintf(stderr, "kolibra-cli info: the GUANO chunk of %llu bytes is too large to be read\n",
                     static_cast<unsigned long long>(*size));
    } else if (recording && recording->guano && recording->guano->notText) {
        std::fputs("kolibra-cli info: the GUANO chunk is binary data, not text\n", stderr);
    }
    std::printf("%s\n", json.dump(2).c_str());
    return 0;
}

} // namespace kolibra::cli
