#pragma once

#include "host/WavChunks.h"
#include "host/WavMetadata.h"
#include "metadata/Guano.h"

#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace kolibra {

/**
 * What a recorder wrote about a recording besides its samples: the metadata chunks of its file and
 * their GUANO fields. It stays with the sequence through edits, and a save writes the chunks again.
 */
struct RecordingMetadata {
    WavChunkList chunks;
    /** The fields of the first "guan" chunk whose contents could be read. */
    std::optional<Guano> guano;
    /** The frames and declared rate of the file the chunks were read from. */
    std::uint64_t sourceSampleCount = 0;
    double sourceSampleRate = 0.0;

    /** The size of the first "guan" chunk when it was too large to be read. */
    std::optional<std::uint64_t> unreadGuanoSize() const;
    /** The distinct identifiers of the chunks other than GUANO, in file order ("LIST", "bext"…). */
    QStringList otherChunkIds() const;
};

using RecordingMetadataPtr = std::shared_ptr<const RecordingMetadata>;

/** The recording's metadata read from its chunk list and header; nothing without a metadata chunk. */
RecordingMetadataPtr recordingMetadataFrom(WavChunkList chunks, const WavMetadata& header);

/** The time-expansion factor the recorder declared in GUANO ("TE"), if any. */
std::optional<double> declaredTimeExpansion(const RecordingMetadata* metadata);

/**
 * The chunks a save writes with a sequence of `sampleCount` frames at `sampleRate`: every chunk whose
 * contents were read, in file order, with GUANO's "Length" and "Samplerate", where present, rewritten to
 * describe the saved sequence. Both keep their relation to the source file's header: a recorder that
 * wrote the real rate of a time-expanded file, or its real length, still finds them so.
 */
std::vector<WavChunk> chunksToSave(const RecordingMetadata& metadata, std::uint64_t sampleCount,
                                   double sampleRate);

} // namespace kolibra
