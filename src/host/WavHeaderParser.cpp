#include "host/WavHeaderParser.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace kolibra {
namespace {

constexpr std::uint64_t searchBlockSize = 65'536;
constexpr std::size_t headerLength = 12; // "RIFF", size, "WAVE"

std::uint16_t u16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t u32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

bool isContainerHeader(const std::uint8_t* p) {
    return std::memcmp(p, "RIFF", 4) == 0 && std::memcmp(p + 8, "WAVE", 4) == 0;
}

/** The offset of the first "RIFF"…"WAVE" header. Each block is joined to the last 11 bytes of the one
 *  before, so a header split across blocks is still found. */
Result<std::uint64_t> findContainer(WavByteSource& source) {
    const std::uint64_t length = source.length();
    std::vector<std::uint8_t> buffer;
    buffer.reserve(headerLength - 1 + static_cast<std::size_t>(std::min(searchBlockSize, length)));
    std::uint64_t position = 0;
    while (position < length) {
        const auto blockLength = static_cast<std::size_t>(std::min(searchBlockSize, length - position));
        const std::size_t carried = buffer.size();
        buffer.resize(carried + blockLength);
        if (auto error = source.readAt(position, std::span(buffer).subspan(carried))) {
            return Failure{*error};
        }
        for (std::size_t i = 0; i + headerLength <= buffer.size(); ++i) {
            if (buffer[i] == 'R' && isContainerHeader(buffer.data() + i)) {
                return position - carried + i;
            }
        }
        const std::size_t keep = std::min(headerLength - 1, buffer.size());
        buffer.erase(buffer.begin(), buffer.end() - static_cast<std::ptrdiff_t>(keep));
        position += blockLength;
    }
    return Failure{QStringLiteral("The file is not a valid RIFF WAV container.")};
}

} // namespace

Result<WavMetadata> parseWavHeader(WavByteSource& source, MissingFormatRule rule) {
    const auto container = findContainer(source);
    if (!container) {
        return Failure{container.error()};
    }
    const std::uint64_t start = *container;
    std::array<std::uint8_t, 40> bytes{};
    if (auto error = source.readAt(start + 4, std::span(bytes).first(4))) {
        return Failure{*error};
    }
    const std::uint64_t end = std::min(start + 8 + u32(bytes.data()), source.length());

    WavMetadata metadata;
    bool formatDecoded = false;
    bool dataFound = false;
    std::uint64_t position = start + 12;
    while (position + 8 <= end) {
        if (auto error = source.readAt(position, std::span(bytes).first(8))) {
            return Failure{*error};
        }
        const std::uint32_t size = u32(bytes.data() + 4);
        const std::uint64_t contents = position + 8;
        if (contents + size > end) {
            return Failure{QStringLiteral("The WAV file contains a truncated chunk.")};
        }
        if (std::memcmp(bytes.data(), "fmt ", 4) == 0 && size >= 16) {
            const std::size_t readLength = std::min<std::size_t>(size, bytes.size());
            if (auto error = source.readAt(contents, std::span(bytes).first(readLength))) {
                return Failure{*error};
            }
            const std::uint16_t tag = u16(bytes.data());
            metadata.audioFormat = tag == 0xFFFE && size >= 40 ? u16(bytes.data() + 24) : tag;
            metadata.channels = u16(bytes.data() + 2);
            metadata.sampleRate = u32(bytes.data() + 4);
            metadata.byteRate = u32(bytes.data() + 8);
            metadata.blockAlign = u16(bytes.data() + 12);
            metadata.bitsPerSample = u16(bytes.data() + 14);
            formatDecoded = true;
        } else if (std::memcmp(bytes.data(), "data", 4) == 0) {
            metadata.dataOffset = contents;
            metadata.dataSize = size;
            dataFound = true;
        }
        position = contents + size + (size & 1U);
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
    if ((metadata.bitsPerSample + 7U) / 8U * metadata.channels > metadata.blockAlign) {
        return Failure{QStringLiteral("The WAV sample alignment is invalid.")};
    }
    metadata.sampleCount = metadata.dataSize / metadata.blockAlign;
    metadata.duration = static_cast<double>(metadata.sampleCount) / metadata.sampleRate;
    return metadata;
}

} // namespace kolibra
