#include "host/SampleRangeReader.h"

#include "host/FileExtension.h"
#include "host/KeptFileContent.h"
#include "host/RegularFile.h"
#include "host/WavFileSource.h"
#include "host/WavHeaderReader.h"
#include "host/WavSampleDecoding.h"

#include <QFile>
#include <algorithm>
#include <bit>
#include <cstring>

namespace kolibra {
namespace {

static_assert(std::endian::native == std::endian::little,
              "the response stores native floats as little-endian");

// Frames are read and decoded in pieces that stay in cache, instead of one block as large as the range.
constexpr std::size_t chunkBytes = 256 * 1024;
// Enough for a preview read, a tile read and a player block held at once.
constexpr std::size_t poolLimit = 4;

// A pooled buffer is free once the pool holds its only reference. Its caller may have dropped the
// last other one on another thread (the UI decodes answers in place), so the count is read with
// acquire ordering: it pairs with that release, and the caller's reads of the samples happen before
// this thread writes over them. QByteArray::isDetached() reads the count relaxed, which orders nothing.
bool isReleased(QByteArray& buffer) {
    QArrayData* data = buffer.data_ptr().d_ptr();
    return data != nullptr && data->ref_.loadAcquire() == 1;
}

void putU32(char* p, std::uint32_t v) {
    std::memcpy(p, &v, sizeof v);
}
void putU64(char* p, std::uint64_t v) {
    std::memcpy(p, &v, sizeof v);
}

} // namespace

SampleRangeReader::SampleRangeReader() : m_chunk(chunkBytes) {}

QByteArray SampleRangeReader::takeBuffer(qsizetype size) {
    // A pooled buffer whose only owner is the pool was released by its caller and can be written again.
    const auto fits = [size](const QByteArray& b) { return b.capacity() >= size; };
    auto best = m_pool.end();
    for (auto it = m_pool.begin(); it != m_pool.end(); ++it) {
        if (!isReleased(*it)) {
            continue;
        }
        // Prefer the smallest buffer that fits; otherwise grow the largest, whose pages are already touched.
        const bool better = best == m_pool.end() ||
                            (fits(*it) != fits(*best) ? fits(*it)
                                                      : (fits(*it) ? it->capacity() < best->capacity()
                                                                   : it->capacity() > best->capacity()));
        if (better) {
            best = it;
        }
    }
    if (best == m_pool.end()) {
        return QByteArray(size, Qt::Uninitialized);
    }
    QByteArray buffer = std::move(*best);
    m_pool.erase(best);
    buffer.resize(size);
    return buffer;
}

void SampleRangeReader::keepBuffer(const QByteArray& buffer) {
    if (m_pool.size() < poolLimit) {
        m_pool.push_back(buffer);
        return;
    }
    // Replace a released buffer, never one a caller still holds.
    auto freeBuffer = std::find_if(m_pool.begin(), m_pool.end(), [](QByteArray& b) { return isReleased(b); });
    if (freeBuffer != m_pool.end()) {
        *freeBuffer = buffer;
    }
}

Result<QByteArray> SampleRangeReader::read(const QString& path, std::uint64_t startSample,
                                           std::uint64_t sampleCount) {
    if (!hasExtension(path, u"wav")) {
        return Failure{QStringLiteral("The file must use the .wav extension.")};
    }
    // Samples of a file that a save has since replaced are read from the content kept for them.
    QFile file;
    if (auto error = openRegularFile(file, keptContentOpenPath(path).value_or(path),
                                     QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        return Failure{*error};
    }
    const auto header = readWavMetadata(file);
    if (!header) {
        return Failure{header.error()};
    }
    if (sampleCount > maxSampleCount) {
        return Failure{QStringLiteral("Partial reads are limited to 2000000 samples per channel.")};
    }
    const WavMetadata& wav = *header;
    const std::uint64_t start = std::min(startSample, wav.sampleCount);
    const std::uint64_t count = std::min(sampleCount, wav.sampleCount - start);
    const std::size_t channels = wav.channels;
    const std::size_t blockAlign = wav.blockAlign;

    // The encoding is refused only once a sample needs decoding, after the frames were read.
    const auto encoding = sampleEncodingOf(wav.audioFormat, wav.bitsPerSample);
    const bool decoded = encoding && count > 0;
    QByteArray response = decoded ? takeBuffer(static_cast<qsizetype>(headerLength + 4 * count * channels))
                                  : QByteArray(headerLength, Qt::Uninitialized);
    std::vector<float*> channelOut(channels);
    char* out = response.data();
    std::memcpy(out, "KVR1", 4);
    putU32(out + 4, headerLength);
    putU32(out + 8, wav.channels);
    putU32(out + 12, wav.sampleRate);
    putU64(out + 16, start);
    putU64(out + 24, count);
    auto* samples = reinterpret_cast<float*>(out + headerLength);

    WavFileSource source(file);
    const std::size_t framesPerChunk = std::max<std::size_t>(1, chunkBytes / blockAlign);
    if (m_chunk.size() < framesPerChunk * blockAlign) {
        m_chunk.resize(framesPerChunk * blockAlign);
    }
    for (std::uint64_t done = 0; done < count;) {
        const std::size_t frames =
            static_cast<std::size_t>(std::min<std::uint64_t>(framesPerChunk, count - done));
        const std::uint64_t offset = wav.dataOffset + (start + done) * blockAlign;
        if (auto error = source.readAt(offset, std::span(m_chunk).first(frames * blockAlign))) {
            return Failure{*error};
        }
        if (encoding) {
            for (std::size_t c = 0; c < channels; ++c) {
                channelOut[c] = samples + c * count + done;
            }
            decodeFrames(*encoding, m_chunk.data(), frames, blockAlign, channels, channelOut.data());
        }
        done += frames;
    }
    if (!encoding && count > 0) {
        return Failure{encoding.error()};
    }
    if (decoded) {
        keepBuffer(response);
    }
    return response;
}

} // namespace kolibra
