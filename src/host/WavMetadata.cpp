/*
 * Converts the header record to JSON and back; both functions must name the same keys with
 * matching types, so a field added to one needs its twin in the other.
 */
#include "host/WavMetadata.h"

namespace kolibra {

Json toJson(const WavMetadata& metadata) {
    Json json = Json::object();
    json["audioFormat"] = metadata.audioFormat;
    json["channels"] = metadata.channels;
    json["sampleRate"] = metadata.sampleRate;
    json["byteRate"] = metadata.byteRate;
    json["blockAlign"] = metadata.blockAlign;
    json["bitsPerSample"] = metadata.bitsPerSample;
    json["dataOffset"] = metadata.dataOffset;
    json["dataSize"] = metadata.dataSize;
    json["sampleCount"] = metadata.sampleCount;
    json["duration"] = metadata.duration;
    return json;
}

WavMetadata wavMetadataFromJson(const Json& json) {
    // A missing key throws from at(), so no half-filled record is returned. Keys not named here
    // are ignored, and sampleCount and duration are taken as given, not worked out again from
    // dataSize and the format.
    WavMetadata metadata;
    metadata.audioFormat = json.at("audioFormat").get<std::uint16_t>();
    metadata.channels = json.at("channels").get<std::uint16_t>();
    metadata.sampleRate = json.at("sampleRate").get<std::uint32_t>();
    metadata.byteRate = json.at("byteRate").get<std::uint32_t>();
    metadata.blockAlign = json.at("blockAlign").get<std::uint16_t>();
    metadata.bitsPerSample = json.at("bitsPerSample").get<std::uint16_t>();
    metadata.dataOffset = json.at("dataOffset").get<std::uint64_t>();
    metadata.dataSize = json.at("dataSize").get<std::uint64_t>();
    metadata.sampleCount = json.at("sampleCount").get<std::uint64_t>();
    metadata.duration = json.at("duration").get<double>();
    return metadata;
}

} // namespace kolibra
