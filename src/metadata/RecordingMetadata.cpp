/*
 * Keeps the metadata chunks of a source file with their parsed GUANO fields, and prepares the
 * chunks a save writes back. recordingMetadataFrom takes over the chunk list and records the
 * source's frame count and rate; chunksToSave later compares GUANO's own length and rate with
 * these to find the factors to keep. Those two source values must therefore go on describing the
 * file that was read, not the edited sequence.
 */
#include "metadata/RecordingMetadata.h"

#include <cmath>

namespace kolibra {
namespace {

bool isGuano(const WavChunk& chunk) {
    return chunk.id == "guan";
}

// The pointer refers into the list and holds only while its chunks are neither moved nor changed.
const WavChunk* firstGuano(const WavChunkList& list) {
    for (const WavChunk& chunk : list.chunks) {
        if (isGuano(chunk)) {
            return &chunk;
        }
    }
    return nullptr;
}

/** Seconds with at most six decimals and no trailing zeros: "12.5", "0.333333". */
QString secondsText(double seconds) {
    QString text = QString::number(seconds, 'f', 6);
    // Six decimals guarantee a point, which stops the loop before whole digits: "100.000000"
    // shrinks to "100." and then to "100".
    while (text.endsWith(u'0')) {
        text.chop(1);
    }
    if (text.endsWith(u'.')) {
        text.chop(1);
    }
    return text;
}

std::optional<double> numberOf(const std::optional<QString>& text) {
    bool ok = false;
    const double value = text ? text->toDouble(&ok) : 0.0;
    // Zero and negative values are refused too, so the factor scaleOf derives is positive.
    return ok && std::isfinite(value) && value > 0 ? std::optional<double>(value) : std::nullopt;
}

/**
 * How a GUANO value relates to the same quantity of the source header: 1 when they agree (within the
 * rounding a recorder writes with), the factor between them otherwise (real time or rate of a
 * time-expanded recording).
 */
double scaleOf(std::optional<double> written, double source) {
    if (!written || !(source > 0)) {
        return 1.0;
    }
    const double scale = *written / source;
    // Against a header length of 10 s, a written 10.05 s counts as agreeing and gives 1, while a
    // written 1 s gives 0.1.
    return std::abs(scale - 1.0) < 0.01 ? 1.0 : scale;
}

} // namespace

std::optional<std::uint64_t> RecordingMetadata::unreadGuanoSize() const {
    const WavChunk* guan = firstGuano(chunks);
    return guan && !guan->contents ? std::optional<std::uint64_t>(guan->size) : std::nullopt;
}

QStringList RecordingMetadata::otherChunkIds() const {
    QStringList ids;
    for (const WavChunk& chunk : chunks.chunks) {
        const QString id = QString::fromLatin1(chunk.id);
        if (!isGuano(chunk) && !ids.contains(id)) {
            ids.append(id);
        }
    }
    return ids;
}

RecordingMetadataPtr recordingMetadataFrom(WavChunkList chunks, const WavMetadata& header) {
    // A truncated list without chunks still yields metadata, so that the truncation stays known.
    if (chunks.chunks.empty() && !chunks.listTruncated) {
        return nullptr;
    }
    auto metadata = std::make_shared<RecordingMetadata>();
    metadata->chunks = std::move(chunks);
    metadata->sourceSampleCount = header.sampleCount;
    metadata->sourceSampleRate = header.sampleRate;
    // Looked up in the stored list, because the parameter has been moved from.
    const WavChunk* guan = firstGuano(metadata->chunks);
    if (guan && guan->contents) {
        metadata->guano = parseGuano(*guan->contents);
    }
    return metadata;
}

// Accepts null, which recordingMetadataFrom returns for a file without metadata chunks.
std::optional<double> declaredTimeExpansion(const RecordingMetadata* metadata) {
    if (!metadata || !metadata->guano) {
        return std::nullopt;
    }
    return guanoTimeExpansion(*metadata->guano);
}

std::vector<WavChunk> chunksToSave(const RecordingMetadata& metadata, std::uint64_t sampleCount,
                                   double sampleRate) {
    const WavChunk* guan = firstGuano(metadata.chunks);
    QList<GuanoField> replaced;
    if (metadata.guano) {
        const double seconds = sampleRate > 0 ? double(sampleCount) / sampleRate : 0.0;
        const double sourceRate = metadata.sourceSampleRate;
        const double sourceSeconds = sourceRate > 0 ? double(metadata.sourceSampleCount) / sourceRate : 0.0;
        const std::optional<double> length = numberOf(metadata.guano->value(u"Length"));
        const std::optional<double> rate = numberOf(metadata.guano->value(u"Samplerate"));
        // For a header of 50 s at 25,600 Hz with GUANO saying 5 s and 256,000 Hz, the factors are
        // 0.1 and 10. Saving 20 s at 25,600 Hz then writes "2" and "256000".
        const double lengthScale = scaleOf(length, sourceSeconds);
        const double rateScale = scaleOf(rate, sourceRate);
        // Both entries are added even if the block lacks the keys, since guanoWithValues skips
        // absent ones.
        replaced.append({QStringLiteral("Length"), secondsText(seconds * lengthScale)});
        replaced.append({QStringLiteral("Samplerate"),
                         QString::number(std::llround(std::max(0.0, sampleRate * rateScale)))});
    }

    std::vector<WavChunk> saved;
    for (const WavChunk& chunk : metadata.chunks.chunks) {
        // A chunk whose contents were not read has no bytes to write.
        if (!chunk.contents) {
            continue;
        }
        WavChunk copy = chunk;
        // Compares addresses, so the loop must go over the stored chunks by reference. Later
        // "guan" chunks are copied unchanged.
        if (&chunk == guan && !replaced.isEmpty()) {
            // A block that is not text is kept as it came: nothing in it can be rewritten safely.
            if (std::optional<QByteArray> updated = guanoWithValues(*chunk.contents, replaced)) {
                copy.contents = std::move(*updated);
            }
        }
        // Set after the rewrite, which may have changed the length.
        copy.size = std::uint64_t(copy.contents->size());
        saved.push_back(std::move(copy));
    }
    return saved;
}

} // namespace kolibra
