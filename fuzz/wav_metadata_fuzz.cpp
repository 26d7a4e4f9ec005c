// Any bytes as a recorder's file: the metadata chunk listing, the repair plan and the GUANO reader must
// answer without crashing, reading out of bounds or holding more than their limits; a planned repair must
// be a file the header reader accepts with the frames the plan counts.
#include "host/WavChunks.h"
#include "host/WavHeaderParser.h"
#include "host/WavMemorySource.h"
#include "host/WavRepair.h"
#include "metadata/RecordingMetadata.h"

#include <cstdlib>

// A broken promise ends in std::abort(), which the fuzzer records as a crash. An error result from
// a parser is a normal answer to random bytes, so those branches are skipped and the run still
// returns 0.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kolibra;
    const std::span<const std::uint8_t> bytes(data, size);
    WavMemorySource source(bytes);
    const auto header = parseWavHeader(source, MissingFormatRule::ZeroFormatCode);
    const auto chunks = readWavChunks(source);
    std::uint64_t held = 0;
    if (chunks.ok()) {
        for (const WavChunk& chunk : chunks->chunks) {
            // A chunk may be listed without its contents. One that carries them must hold exactly
            // the size it states and stay within the limit for a single chunk.
            if (chunk.contents &&
                (std::uint64_t(chunk.contents->size()) != chunk.size || chunk.size > kMaxHeldChunkBytes)) {
                std::abort();
            }
            held += chunk.contents ? chunk.size : 0;
        }
        if (held > kMaxHeldChunksTotalBytes || chunks->chunks.size() > kMaxListedChunks) {
            std::abort();
        }
        if (header.ok()) {
            const RecordingMetadataPtr metadata = recordingMetadataFrom(*chunks, *header);
            if (metadata) {
                // Half the frame count makes the save differ in length from the header, for
                // example 500 instead of 1000 frames. The result is dropped, as the call is run
                // for crashes alone.
                chunksToSave(*metadata, header->sampleCount / 2, header->sampleRate);
            }
        }
    }

    const auto plan = planWavRepair(source);
    if (plan.ok()) {
        QByteArray repaired;
        for (const WavRepairPlan::Piece& piece : plan->pieces) {
            if (const auto* literal = std::get_if<QByteArray>(&piece)) {
                repaired += *literal;
                continue;
            }
            const auto& range = std::get<WavRepairPlan::SourceRange>(piece);
            if (range.offset + range.length > size) {
                std::abort();
            }
            repaired.append(reinterpret_cast<const char*>(data + range.offset), qsizetype(range.length));
        }
        // The size the plan announces must equal the sum of its literal and copied pieces.
        if (std::uint64_t(repaired.size()) != plan->outputSize) {
            std::abort();
        }
        WavMemorySource copy(std::span(reinterpret_cast<const std::uint8_t*>(repaired.constData()),
                                       std::size_t(repaired.size())));
        const auto reread = parseWavHeader(copy, MissingFormatRule::ZeroFormatCode);
        if (!reread.ok() || reread->sampleCount != plan->sampleCount) {
            std::abort();
        }
    }

    // The raw input goes straight to the reader, so GUANO text is exercised without a valid WAV
    // around it.
    const Guano guano = parseGuano(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (guano.fields.size() > kMaxGuanoFields) {
        std::abort();
    }
    for (const GuanoField& field : guano.fields) {
        // A value may run one character past the limit.
        if (field.value.size() > kMaxGuanoValueChars + 1) {
            std::abort();
        }
    }
    guanoWithValues(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)),
                    {{QStringLiteral("Length"), QStringLiteral("1")}});
    return 0;
}
