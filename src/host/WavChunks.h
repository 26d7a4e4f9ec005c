#pragma once

#include "host/BridgeJson.h"
#include "host/Result.h"
#include "host/WavByteSource.h"
#include "host/WavContainer.h"

#include <QByteArray>
#include <cstdint>
#include <optional>
#include <vector>

namespace kolibra {

/** A chunk a recorder wrote besides the format and the samples: GUANO, LIST/INFO, bext, iXML… */
struct WavChunk {
    QByteArray id; // four bytes
    /** The declared size of the contents. */
    std::uint64_t size = 0;
    /** It follows the samples in the file (the last "data" chunk, the one that is read). */
    bool afterData = false;
    /** The contents; absent when the chunk is too large to be held (kMaxHeldChunkBytes). */
    std::optional<QByteArray> contents;

    bool operator==(const WavChunk&) const = default;
};

/** The metadata chunks of a WAV file in file order. */
struct WavChunkList {
    WavContainer container = WavContainer::Riff;
    std::vector<WavChunk> chunks;
    /** More chunks followed than a list holds (kMaxListedChunks); those are neither listed nor kept. */
    bool listTruncated = false;

    bool operator==(const WavChunkList&) const = default;
};

/** Real metadata is a few kilobytes: a larger chunk is listed with its size only, never read. */
inline constexpr std::uint64_t kMaxHeldChunkBytes = 1024 * 1024;
/** All the contents held for one file together. */
inline constexpr std::uint64_t kMaxHeldChunksTotalBytes = 8 * 1024 * 1024;
inline constexpr std::size_t kMaxListedChunks = 1024;

/**
 * Chunks that describe or pad the container rather than the recording: "fmt ", "data", "ds64", "fact"
 * (whose frame count an edit makes wrong) and the padding "JUNK", "junk", "PAD " and "FLLR". A save
 * writes its own, so they are neither listed nor kept.
 */
bool isStructuralChunk(const QByteArray& id);

/**
 * The metadata chunks of a file whose header the reader accepts (the same walk: a truncated chunk fails
 * alike). Contents are read up to kMaxHeldChunkBytes per chunk and kMaxHeldChunksTotalBytes in all.
 */
Result<WavChunkList> readWavChunks(WavByteSource& source);
/** Opens `path` read-only and lists its chunks; an open failure gives the system's error text. */
Result<WavChunkList> readWavChunks(const QString& path);

/** The answer of read_wav_chunks: ids as text, contents as base64 text or null. */
Json toJson(const WavChunkList& list);
/** Reads the answer back; throws nlohmann::json::exception on a wrong shape. */
WavChunkList wavChunkListFromJson(const Json& json);

} // namespace kolibra
