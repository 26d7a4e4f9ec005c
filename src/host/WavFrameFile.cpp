/*
 * Opening parses the header once, so range checks and frame offsets are plain arithmetic on the
 * stored metadata and size, and only reads return to the file.
 */
#include "host/WavFrameFile.h"

#include "host/FileExtension.h"
#include "host/KeptFileContent.h"
#include "host/RegularFile.h"
#include "host/WavFileSource.h"
#include "host/WavHeaderReader.h"

namespace kolibra {

Result<std::unique_ptr<WavFrameFile>> WavFrameFile::open(const QString& path) {
    if (!hasExtension(path, u"wav")) {
        return Failure{QStringLiteral("The file must use the .wav extension.")};
    }
    // The constructor is private, which std::make_unique could not call.
    std::unique_ptr<WavFrameFile> frames(new WavFrameFile());
    if (auto error = openRegularFile(frames->m_file, keptContentOpenPath(path).value_or(path),
                                     QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        return Failure{*error};
    }
    Result<WavMetadata> header = readWavMetadata(frames->m_file);
    if (!header.ok()) {
        return Failure{header.error()};
    }
    frames->m_metadata = header.value();
    // An unsupported depth does not fail the open; the encoding just stays empty.
    if (const auto encoding =
            sampleEncodingOf(frames->m_metadata.audioFormat, frames->m_metadata.bitsPerSample)) {
        frames->m_encoding = *encoding;
    }
    frames->m_size = std::uint64_t(std::max<qint64>(0, frames->m_file.size()));
    return frames;
}

bool WavFrameFile::holds(std::uint64_t start, std::uint64_t count) const {
    const WavMetadata& wav = m_metadata;
    // Subtracting only once start is in range avoids wrap-around: of 100 frames, start 90 with
    // count 20 fails, as 20 > 10. The size test then catches samples declared but cut off.
    return start <= wav.sampleCount && count <= wav.sampleCount - start &&
           frameOffset(start + count) <= m_size;
}

std::uint64_t WavFrameFile::frameOffset(std::uint64_t index) const {
    return m_metadata.dataOffset + index * m_metadata.blockAlign;
}

std::optional<QString> WavFrameFile::readAt(std::uint64_t offset, std::span<std::uint8_t> out) {
    WavFileSource source(m_file);
    return source.readAt(offset, out);
}

} // namespace kolibra
