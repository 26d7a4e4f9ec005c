#pragma once

#include "host/Result.h"
#include "host/WavMetadata.h"
#include "host/WavSampleDecoding.h"

#include <QFile>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace kolibra {

/**
 * A WAV file opened for reading its frames where they lie, by the rules of the sample-range command
 * (a .wav path, content a save has kept included), for a save that moves frames into a new file
 * without decoding them into an answer first.
 */
class WavFrameFile {
public:
    /** Opens `path` and reads its header; any failure is the text the sample-range command would give. */
    static Result<std::unique_ptr<WavFrameFile>> open(const QString& path);

    const WavMetadata& metadata() const { return m_metadata; }
    /** The encoding of the samples, when they can be decoded. */
    std::optional<SampleEncoding> encoding() const { return m_encoding; }
    /** Whether the file holds every byte of frames [start, start + count), which its header declares. */
    bool holds(std::uint64_t start, std::uint64_t count) const;
    /** Where frame `index` starts in the file. */
    std::uint64_t frameOffset(std::uint64_t index) const;
    /** Reads `out.size()` bytes from `offset`; the error text when they cannot all be read. */
    std::optional<QString> readAt(std::uint64_t offset, std::span<std::uint8_t> out);

    QFile& file() { return m_file; }

private:
    WavFrameFile() = default;

    QFile m_file;
    WavMetadata m_metadata;
    std::optional<SampleEncoding> m_encoding;
    std::uint64_t m_size = 0;
};

} // namespace kolibra
