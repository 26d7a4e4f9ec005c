#pragma once

#include "host/BridgeJson.h"

#include <cstdint>

namespace kolibra {

/** The header record of a WAV file, as the host's header reader produces it. */
struct WavMetadata {
    std::uint16_t audioFormat = 0; // effective code: 1 integer PCM, 3 IEEE float
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint32_t byteRate = 0; // as stored, never checked
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0; // container size for the extensible form
    std::uint64_t dataOffset = 0;    // absolute offset of the first byte of the data chunk's contents
    std::uint64_t dataSize = 0;      // as declared by the data chunk
    std::uint64_t sampleCount = 0;   // whole frames in the data
    double duration = 0.0;           // sampleCount / sampleRate, seconds

    bool operator==(const WavMetadata&) const = default;
};

/** The record under its JSON keys, in the order the read_wav_metadata command answers them. */
Json toJson(const WavMetadata& metadata);

/** Reads the answer of read_wav_metadata back; throws nlohmann::json::exception on a wrong shape. */
WavMetadata wavMetadataFromJson(const Json& json);

} // namespace kolibra
