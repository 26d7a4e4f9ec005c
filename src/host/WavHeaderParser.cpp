/*
 * Builds a WavMetadata from a byte source: the container is located first, a visitor then picks up
 * the format fields and the place of the samples while the chunks are walked, and the checks run
 * after the walk. The sample count and duration come last because they divide by values those
 * checks have proved nonzero.
 */
#include "host/WavHeaderParser.h"

#include "host/WavContainer.h"

#include <algorithm>
#include <array>

namespace kolibra {

Result<WavMetadata> parseWavHeader(WavByteSource& source, MissingFormatRule rule) {
    const auto container = readWavContainer(source);
    if (!container) {
        return Failure{container.error()};
    }
    WavMetadata metadata;
    bool formatDecoded = false;
    bool dataFound = false;
    // The visitor can only answer whether to go on, so a read error is kept here and returned
    // after the walk.
    std::optional<QString> failure;
    const auto visit = [&](const WavChunkHeader& chunk) {
        if (chunk.is("fmt ") && chunk.size >= 16) {
            std::array<std::uint8_t, 40> bytes{};
            // A chunk of 18 bytes fills 18 and leaves the rest zero.
            const std::size_t readLength = std::min<std::uint64_t>(chunk.size, bytes.size());
            if ((failure = source.readAt(chunk.contents, std::span(bytes).first(readLength)))) {
                return false;
            }
            const std::uint16_t tag = readLe16(bytes.data());
            // The extensible form keeps its effective code at byte 24; a chunk too short for it
            // keeps 0xFFFE and is refused below.
            metadata.audioFormat = tag == 0xFFFE && chunk.size >= 40 ? readLe16(bytes.data() + 24) : tag;
            metadata.channels = readLe16(bytes.data() + 2);
            metadata.sampleRate = readLe32(bytes.data() + 4);
            metadata.byteRate = readLe32(bytes.data() + 8);
            metadata.blockAlign = readLe16(bytes.data() + 12);
            metadata.bitsPerSample = readLe16(bytes.data() + 14);
            formatDecoded = true;
        } else if (chunk.is("data")) {
            metadata.dataOffset = chunk.contents;
            metadata.dataSize = chunk.size;
            dataFound = true;
        }
        return true;
    };
    if (auto error = walkWavChunks(source, *container, visit)) {
        return Failure{*error};
    }
    if (failure) {
        return Failure{*failure};
    }

    const bool formatMissing =
        rule == MissingFormatRule::ZeroFormatCode ? metadata.audioFormat == 0 : !formatDecoded;
    if (formatMissing || !dataFound) {
        return Failure{QStringLiteral("The WAV fmt and data chunks are required.")};
    }
    if (metadata.audioFormat != 1 && metadata.audioFormat != 3) {
        return Failure{QStringLiteral("Unsupported WAV format %1. Use PCM or IEEE Float WAV.")
                           .arg(metadata.audioFormat)};
    }
    if (metadata.channels == 0 || metadata.sampleRate == 0 || metadata.blockAlign == 0 ||
        metadata.bitsPerSample == 0) {
        return Failure{QStringLiteral("The WAV metadata is incomplete.")};
    }
    // Bits round up to whole bytes: 24-bit stereo needs 3 * 2 = 6, so a blockAlign of 4 fails.
    if ((metadata.bitsPerSample + 7U) / 8U * metadata.channels > metadata.blockAlign) {
        return Failure{QStringLiteral("The WAV sample alignment is invalid.")};
    }
    // Whole frames only: 1003 bytes at blockAlign 4 give 250.
    metadata.sampleCount = metadata.dataSize / metadata.blockAlign;
    metadata.duration = static_cast<double>(metadata.sampleCount) / metadata.sampleRate;
    return metadata;
}

} // namespace kolibra
