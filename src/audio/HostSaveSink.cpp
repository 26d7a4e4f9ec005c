#include "audio/HostSaveSink.h"

#include "audio/WavCodec.h"
#include "host/KeptFileContent.h"

#include <algorithm>
#include <vector>

namespace kolibra {

namespace {

// The bytes of file frames decoded at a time, and the most a block of written frames may take: blocks
// that stay in the cache between decoding and converting.
constexpr std::size_t blockBytes = 512 * 1024;

/** Frames [start, start + count) of `source` decoded and written as 16-bit PCM by `writer`. */
Result<std::monostate> convertFrames(WavFrameFile& source, SampleEncoding encoding, std::uint64_t start,
                                     std::uint64_t count, std::size_t channelCount,
                                     AtomicFileWriter& writer) {
    const WavMetadata& wav = source.metadata();
    const std::size_t fileChannels = wav.channels;
    const std::size_t blockAlign = wav.blockAlign;
    const std::size_t frames = std::max<std::size_t>(1, blockBytes / std::max(blockAlign, 2 * channelCount));
    std::vector<std::uint8_t> raw(frames * blockAlign);
    std::vector<std::vector<float>> decoded(fileChannels, std::vector<float>(frames));
    std::vector<float*> decodedOut(fileChannels);
    std::transform(decoded.begin(), decoded.end(), decodedOut.begin(),
                   [](auto& channel) { return channel.data(); });
    std::vector<std::span<const float>> channels(channelCount);
    std::vector<char> encoded(frames * channelCount * 2);
    for (std::uint64_t done = 0; done < count;) {
        const auto n = std::size_t(std::min<std::uint64_t>(frames, count - done));
        if (auto error =
                source.readAt(source.frameOffset(start + done), std::span(raw).first(n * blockAlign))) {
            return Failure{*error};
        }
        decodeFrames(encoding, raw.data(), n, blockAlign, fileChannels, decodedOut.data());
        // Channels the file lacks repeat its first, as the sequence's reading fills them.
        for (std::size_t k = 0; k < channelCount; ++k) {
            channels[k] = std::span<const float>(decoded[k < fileChannels ? k : 0]).first(n);
        }
        encodePcm16Frames(channels, n, encoded.data());
        if (Result<std::monostate> written = writer.write(std::span(encoded.data(), n * channelCount * 2));
            !written.ok()) {
            return written;
        }
        done += n;
    }
    return std::monostate{};
}

} // namespace

Result<bool> HostSaveSink::writeFileFrames(const QString& path, qint64 startSample, qint64 count,
                                           int channelCount) {
    if (startSample < 0 || count < 0 || channelCount < 1) {
        return false;
    }
    // A segment is written a piece at a time: its file is opened and its header read once for all of them.
    if (!m_source || m_sourcePath != path) {
        m_source.reset();
        Result<std::unique_ptr<WavFrameFile>> opened = WavFrameFile::open(path);
        if (!opened.ok()) {
            return false;
        }
        m_source = std::move(opened).value();
        m_sourcePath = path;
    }
    WavFrameFile& source = *m_source;
    const WavMetadata& wav = source.metadata();
    const auto start = std::uint64_t(startSample);
    const auto frames = std::uint64_t(count);
    const std::optional<SampleEncoding> encoding = source.encoding();
    if (!encoding || !source.holds(start, frames)) {
        return false;
    }
    const bool sameBytes = *encoding == SampleEncoding::Pcm16 && wav.channels == channelCount &&
                           wav.blockAlign == 2 * channelCount;
    Result<std::monostate> written =
        sameBytes ? m_writer.copyFrom(source.file(), source.frameOffset(start), frames * wav.blockAlign)
                  : convertFrames(source, *encoding, start, frames, std::size_t(channelCount), m_writer);
    if (!written.ok()) {
        return Failure{written.error()};
    }
    return true;
}

Result<ReplacedContent> HostSaveSink::commit(const QStringList& readPaths) {
    m_source.reset();
    ReplacedContent replaced;
    for (const QString& path : readPaths) {
        if (isSameFile(path, m_writer.path())) {
            replaced.replacedPaths.append(path);
        }
    }
    if (!replaced.replacedPaths.isEmpty()) {
        // Taken before the rename: afterwards the name leads to the new content.
        auto kept = KeptFileContent::keep(m_writer.path());
        if (!kept.ok()) {
            return Failure{kept.error()};
        }
        replaced.keptPath = kept.value()->path();
        replaced.keepAlive = kept.value();
    }
    Result<std::monostate> committed = m_writer.commit();
    if (!committed.ok()) {
        return Failure{committed.error()};
    }
    return replaced;
}

} // namespace kolibra
