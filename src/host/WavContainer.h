#pragma once

#include "host/Result.h"
#include "host/WavByteSource.h"

#include <QByteArray>
#include <cstdint>
#include <functional>
#include <optional>

namespace kolibra {

/** The container forms a WAV file comes in: RIFF, or RF64 and BW64, whose 64-bit sizes sit in "ds64". */
enum class WavContainer { Riff, Rf64, Bw64 };

QString containerName(WavContainer container);
std::optional<WavContainer> containerFromName(const QString& name);

/** Where the container of a file starts and ends, and the 64-bit sizes an RF64 or BW64 one declares. */
struct WavContainerHeader {
    WavContainer kind = WavContainer::Riff;
    std::uint64_t start = 0; // offset of "RIFF", "RF64" or "BW64"
    /** min(start + 8 + declared size, file length): the walk stops here. */
    std::uint64_t end = 0;
    /** The "data" size of an RF64 or BW64 "ds64" chunk, which replaces a 32-bit size of 0xFFFFFFFF. */
    std::optional<std::uint64_t> ds64DataSize;
};

/** One chunk's header as the walk meets it. */
struct WavChunkHeader {
    QByteArray id;              // four bytes, compared exactly
    std::uint64_t position = 0; // offset of the identifier
    std::uint64_t contents = 0; // offset of the first byte of the contents
    std::uint64_t size = 0;     // declared size, 64-bit when "ds64" gave it

    bool is(const char* fourCc) const { return id == QByteArrayView(fourCc, 4); }
    /** Where the next chunk starts: after the contents and the pad byte of an odd size. */
    std::uint64_t next() const { return contents + size + (size & 1U); }
};

/** The 32-bit size a 64-bit chunk declares: its real size is in "ds64". */
inline constexpr std::uint32_t kSizeInDs64 = 0xFFFFFFFF;

/**
 * Finds the first "RIFF", "RF64" or "BW64" header followed by "WAVE" (read in 65,536-byte blocks, so a
 * prefixed tag is skipped) and reads its sizes. Fails with "The file is not a valid RIFF WAV container."
 */
Result<WavContainerHeader> readWavContainer(WavByteSource& source);

/**
 * Walks the chunks of the container in file order and calls `visit` for each; `visit` answers false to
 * stop. A chunk that runs past the container end stops the walk with "The WAV file contains a truncated
 * chunk."; fewer than 8 bytes left are ignored. Answers the failure text, or nothing.
 */
std::optional<QString> walkWavChunks(WavByteSource& source, const WavContainerHeader& container,
                                     const std::function<bool(const WavChunkHeader&)>& visit);

/** Little-endian numbers of the container's fields. */
std::uint16_t readLe16(const std::uint8_t* p);
std::uint32_t readLe32(const std::uint8_t* p);
std::uint64_t readLe64(const std::uint8_t* p);

} // namespace kolibra
