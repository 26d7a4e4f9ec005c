/*
 * Locates the container inside a byte source and steps through its chunks. readWavContainer
 * searches for the header, takes 64-bit sizes from "ds64" where they apply and clamps the end to
 * the source's length. walkWavChunks works from that result, reads only the 8-byte chunk headers
 * and leaves the contents to its visitor. No state is kept between calls, so one header can serve
 * several walks as long as the source stays unchanged.
 */
#include "host/WavContainer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace kolibra {
namespace {

constexpr std::uint64_t searchBlockSize = 65'536;
constexpr std::size_t headerLength = 12; // "RIFF", size, "WAVE"

// Needs 12 readable bytes at `p`; the caller's loop bound sees to that.
std::optional<WavContainer> containerAt(const std::uint8_t* p) {
    if (std::memcmp(p + 8, "WAVE", 4) != 0) {
        return std::nullopt;
    }
    if (std::memcmp(p, "RIFF", 4) == 0) {
        return WavContainer::Riff;
    }
    if (std::memcmp(p, "RF64", 4) == 0) {
        return WavContainer::Rf64;
    }
    if (std::memcmp(p, "BW64", 4) == 0) {
        return WavContainer::Bw64;
    }
    return std::nullopt;
}

struct Found {
    std::uint64_t offset;
    WavContainer kind;
};

/** The first container header. Each block is joined to the last 11 bytes of the one before, so a header
 *  split across blocks is still found. */
Result<Found> findContainer(WavByteSource& source) {
    const std::uint64_t length = source.length();
    std::vector<std::uint8_t> buffer;
    // Room for the carried bytes plus one block, so the resize in the loop does not reallocate.
    buffer.reserve(headerLength - 1 + static_cast<std::size_t>(std::min(searchBlockSize, length)));
    std::uint64_t position = 0;
    while (position < length) {
        const auto blockLength = static_cast<std::size_t>(std::min(searchBlockSize, length - position));
        const std::size_t carried = buffer.size();
        buffer.resize(carried + blockLength);
        if (auto error = source.readAt(position, std::span(buffer).subspan(carried))) {
            return Failure{*error};
        }
        // Stops where fewer than 12 bytes remain; a header begun there is tested again once the
        // next block is joined on.
        for (std::size_t i = 0; i + headerLength <= buffer.size(); ++i) {
            const std::uint8_t first = buffer[i];
            if (first != 'R' && first != 'B') {
                continue;
            }
            if (const auto kind = containerAt(buffer.data() + i)) {
                // buffer[0] lies `carried` bytes before `position`. In the second block, position
                // 65,536 with 11 carried bytes and i = 3 gives offset 65,528.
                return Found{position - carried + i, *kind};
            }
        }
        // Eleven bytes are the most a split header can leave behind, and too few to hold a whole
        // one, so no header is tested twice.
        const std::size_t keep = std::min(headerLength - 1, buffer.size());
        buffer.erase(buffer.begin(), buffer.end() - static_cast<std::ptrdiff_t>(keep));
        position += blockLength;
    }
    return Failure{QStringLiteral("The file is not a valid RIFF WAV container.")};
}

} // namespace

std::uint16_t readLe16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t readLe32(const std::uint8_t* p) {
    // The bytes are widened before the shift: as a plain int, a top byte of 0x80 or more would
    // reach the sign bit.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint64_t readLe64(const std::uint8_t* p) {
    return static_cast<std::uint64_t>(readLe32(p)) | (static_cast<std::uint64_t>(readLe32(p + 4)) << 32);
}

QString containerName(WavContainer container) {
    switch (container) {
    case WavContainer::Rf64:
        return QStringLiteral("RF64");
    case WavContainer::Bw64:
        return QStringLiteral("BW64");
    case WavContainer::Riff:
        break;
    }
    return QStringLiteral("RIFF");
}

std::optional<WavContainer> containerFromName(const QString& name) {
    // Matches through containerName, so the two directions agree; a new kind has to be added to
    // this list to be found.
    for (WavContainer kind : {WavContainer::Riff, WavContainer::Rf64, WavContainer::Bw64}) {
        if (containerName(kind) == name) {
            return kind;
        }
    }
    return std::nullopt;
}

Result<WavContainerHeader> readWavContainer(WavByteSource& source) {
    const auto found = findContainer(source);
    if (!found) {
        return Failure{found.error()};
    }
    WavContainerHeader header;
    header.kind = found->kind;
    header.start = found->offset;
    std::array<std::uint8_t, 4> sizeField{};
    if (auto error = source.readAt(header.start + 4, sizeField)) {
        return Failure{*error};
    }
    std::uint64_t declared = readLe32(sizeField.data());
    // RF64 and BW64 keep their 64-bit sizes in a "ds64" chunk that comes first. Without one, the 32-bit
    // fields are all there is.
    std::array<std::uint8_t, 8 + 24> ds64{};
    // The 32 bytes are the chunk's 8-byte header and 24 bytes of contents. A file too short for
    // them is read by its 32-bit size alone.
    if (header.kind != WavContainer::Riff && header.start + 12 + ds64.size() <= source.length()) {
        if (auto error = source.readAt(header.start + 12, ds64)) {
            return Failure{*error};
        }
        if (std::memcmp(ds64.data(), "ds64", 4) == 0 && readLe32(ds64.data() + 4) >= 24) {
            // A 32-bit size other than the marker is a real one and is kept. The "data" size is
            // stored either way, since the walk checks that chunk's own field.
            if (declared == kSizeInDs64) {
                declared = readLe64(ds64.data() + 8);
            }
            header.ds64DataSize = readLe64(ds64.data() + 16);
        }
    }
    // Clamping before the addition keeps a huge 64-bit size from wrapping. In a 1000-byte file
    // starting at 0, a declared 5000 ends at 8 + 992 = 1000, and a declared 500 at 508.
    const std::uint64_t room = source.length() - std::min(source.length(), header.start + 8);
    header.end = header.start + 8 + std::min(declared, room);
    return header;
}

std::optional<QString> walkWavChunks(WavByteSource& source, const WavContainerHeader& container,
                                     const std::function<bool(const WavChunkHeader&)>& visit) {
    std::array<std::uint8_t, 8> bytes{};
    std::uint64_t position = container.start + 12;
    // Also covers a declared size too small for "WAVE": the end then lies before the first
    // position and nothing is visited.
    while (position + 8 <= container.end) {
        if (auto error = source.readAt(position, bytes)) {
            return error;
        }
        WavChunkHeader chunk;
        chunk.id = QByteArray(reinterpret_cast<const char*>(bytes.data()), 4);
        chunk.position = position;
        chunk.contents = position + 8;
        chunk.size = readLe32(bytes.data() + 4);
        // Only "data" takes its size from the container header; another chunk with the marker
        // keeps 0xFFFFFFFF as its size.
        if (chunk.size == kSizeInDs64 && container.ds64DataSize && chunk.is("data")) {
            chunk.size = *container.ds64DataSize;
        }
        // Subtracts because contents + size could wrap with a 64-bit size; the loop condition
        // keeps the difference from going below zero. The pad byte is not counted, so an odd last
        // chunk passes without one.
        if (chunk.size > container.end - chunk.contents) {
            return QStringLiteral("The WAV file contains a truncated chunk.");
        }
        if (!visit(chunk)) {
            return std::nullopt;
        }
        // Moves on by at least the 8 header bytes, so chunks of size zero cannot hold the walk in
        // place.
        position = chunk.next();
    }
    return std::nullopt;
}

} // namespace kolibra
