#include "audio/WavCodec.h"

#include "host/WavHeaderParser.h"
#include "host/WavMemorySource.h"
#include "host/WavSampleDecoding.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace kolibra {
namespace {

// Stores the low byte first, as WAV fields need: 0x1234 becomes the bytes 34 12.
void putU16(char* p, std::uint16_t v) {
    p[0] = static_cast<char>(v & 0xFF);
    p[1] = static_cast<char>(v >> 8);
}

void putU32(char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }
}

void putU64(char* p, std::uint64_t v) {
    // Low half first, so that the eight bytes together are little-endian too.
    putU32(p, static_cast<std::uint32_t>(v));
    putU32(p + 4, static_cast<std::uint32_t>(v >> 32));
}

std::int16_t toPcm16(float x) {
    // The inverse of reading, which divides by 32,768: every 16-bit value written back is the value that
    // was read, so a save never wears down samples it did not edit. Only full scale (1.0) needs the clamp
    // to 32,767. Selects rather than branches, and the product formed for every sample, so that the
    // loops over a channel vectorise, four samples to a vector. A NaN fails the self-comparison, and the
    // mask that makes it then clears its product to 0. The product by a power of two is exact in single
    // precision (an overflow to infinity is clamped like any value past full scale), so the truncation
    // toward zero sees the exact value.
    const std::uint32_t keep = 0 - static_cast<std::uint32_t>(x == x);
    float value = std::bit_cast<float>(std::bit_cast<std::uint32_t>(x * 32768.0f) & keep);
    value = value < -32768.0f ? -32768.0f : value;
    value = value > 32767.0f ? 32767.0f : value;
    return static_cast<std::int16_t>(static_cast<std::int32_t>(value));
}

} // namespace

Result<DecodedWav> decodeWav(std::span<const std::uint8_t> bytes) {
    WavMemorySource source(bytes);
    auto header = parseWavHeader(source, MissingFormatRule::NoFormatChunk);
    if (!header) {
        return Failure{header.error()};
    }
    const WavMetadata& wav = *header;
    DecodedWav decoded;
    decoded.metadata = {wav.audioFormat, wav.channels,   wav.sampleRate,
                        wav.byteRate,    wav.blockAlign, wav.bitsPerSample};
    decoded.duration = wav.duration;
    const auto frames = static_cast<std::size_t>(wav.sampleCount);
    if (frames > 0) {
        const auto encoding = sampleEncodingOf(wav.audioFormat, wav.bitsPerSample);
        if (!encoding) {
            return Failure{encoding.error()};
        }
        std::vector<std::vector<float>> channels(wav.channels, std::vector<float>(frames));
        // decodeFrames writes through these raw pointers, so each vector has its full length
        // already and must not be resized until that call is over.
        std::vector<float*> out;
        out.reserve(wav.channels);
        for (auto& channel : channels) {
            out.push_back(channel.data());
        }
        decodeFrames(*encoding, bytes.data() + wav.dataOffset, frames, wav.blockAlign, wav.channels,
                     out.data());
        for (auto& channel : channels) {
            decoded.channels.emplace_back(std::move(channel));
        }
    } else {
        // Without frames there is still one empty array per channel, so the channel count agrees
        // with the metadata.
        decoded.channels.assign(wav.channels, SampleArray());
    }
    return decoded;
}

// Works out the sizes first and only then writes the container header, because the choice between
// RIFF and RF64 changes both that header's length and the size stored in it.
Result<WavPcm16Layout> wavPcm16Layout(std::uint64_t frames, std::uint64_t channelCount,
                                      std::uint32_t sampleRate, std::span<const WavChunk> chunks) {
    // The block size, channels x 2, goes into a 16-bit field: 32,767 channels give 65,534 and fit,
    // 32,768 give 65,536 and are refused.
    if (channelCount * 2 > 0xFFFF) {
        return Failure{QStringLiteral("The sequence is too large for a WAV file.")};
    }
    // The byte rate is a 32-bit field too: a rate near 2^32 Hz would wrap it into a wrong, small value.
    if (std::uint64_t(sampleRate) * channelCount * 2 > std::numeric_limits<std::uint32_t>::max()) {
        return Failure{QStringLiteral("A WAV header cannot hold the byte rate of %1 Hz with %2 channel(s).")
                           .arg(sampleRate)
                           .arg(channelCount)};
    }
    // Counts at least one channel, so the division below has no zero divisor.
    const std::uint64_t frameBytes = std::max<std::uint64_t>(channelCount, 1) * 2;
    // Keeping the data within a quarter of the 64-bit range leaves room to add the header and
    // chunk sizes without wrapping.
    if (frames > std::numeric_limits<std::uint64_t>::max() / 4 / frameBytes) {
        return Failure{QStringLiteral("The sequence is too large for a WAV file.")};
    }
    const std::uint64_t dataBytes = frames * channelCount * 2;

    QByteArray before;
    QByteArray after;
    for (const WavChunk& chunk : chunks) {
        if (!chunk.contents) {
            continue;
        }
        QByteArray& out = chunk.afterData ? after : before;
        out += chunk.id.left(4);
        // Reserves the size field, which is then filled in through a fresh data() pointer, as
        // appending may move the buffer.
        out += QByteArray(4, '\0');
        putU32(out.data() + out.size() - 4, std::uint32_t(chunk.contents->size()));
        out += *chunk.contents;
        // Keeps the next chunk at an even offset. The pad byte is not counted in the size field: 3
        // bytes of contents store a size of 3 but take 12 bytes in all.
        if (chunk.contents->size() % 2 != 0) {
            out += '\0';
        }
    }
    // "WAVE", "fmt " with its 16 bytes, the chunks, the "data" header and samples, the chunks after them.
    std::uint64_t riffSize =
        4 + 24 + std::uint64_t(before.size()) + 8 + dataBytes + std::uint64_t(after.size());
    constexpr std::uint64_t limit = std::numeric_limits<std::uint32_t>::max();
    WavPcm16Layout layout;
    // Without chunks the RIFF size is 36 + dataBytes. In mono, 2,147,483,629 frames give
    // 4,294,967,294 and stay RIFF; one more frame gives 4,294,967,296 and needs RF64.
    layout.rf64 = riffSize > limit || dataBytes > limit;
    if (layout.rf64) {
        // The "ds64" chunk counts towards the RIFF size with its own 8-byte header and 28 bytes of
        // contents.
        riffSize += 8 + 28;
    }

    QByteArray& head = layout.head;
    head.resize(layout.rf64 ? 12 + 36 : 12);
    char* p = head.data();
    std::memcpy(p, layout.rf64 ? "RF64" : "RIFF", 4);
    putU32(p + 4, layout.rf64 ? kSizeInDs64 : static_cast<std::uint32_t>(riffSize));
    std::memcpy(p + 8, "WAVE", 4);
    if (layout.rf64) {
        std::memcpy(p + 12, "ds64", 4);
        // Three 64-bit sizes and the 32-bit table length: 3 x 8 + 4 = 28.
        putU32(p + 16, 28);
        putU64(p + 20, riffSize);
        putU64(p + 28, dataBytes);
        putU64(p + 36, frames);
        putU32(p + 44, 0); // no table: only "data" passes 4 GiB
    }
    QByteArray format(24, Qt::Uninitialized);
    p = format.data();
    std::memcpy(p, "fmt ", 4);
    putU32(p + 4, 16);
    putU16(p + 8, 1);
    putU16(p + 10, static_cast<std::uint16_t>(channelCount));
    putU32(p + 12, sampleRate);
    // The product is formed in 64 bits, and the byte-rate check above guarantees that it fits the
    // field.
    putU32(p + 16, static_cast<std::uint32_t>(sampleRate * channelCount * 2));
    putU16(p + 20, static_cast<std::uint16_t>(channelCount * 2));
    putU16(p + 22, 16);
    head += format;
    head += before;
    QByteArray data(8, Qt::Uninitialized);
    std::memcpy(data.data(), "data", 4);
    putU32(data.data() + 4, layout.rf64 ? kSizeInDs64 : static_cast<std::uint32_t>(dataBytes));
    head += data;
    layout.tail = std::move(after);
    return layout;
}

Result<QByteArray> wavPcm16Header(std::uint64_t frames, std::uint64_t channelCount,
                                  std::uint32_t sampleRate) {
    Result<WavPcm16Layout> layout = wavPcm16Layout(frames, channelCount, sampleRate);
    if (!layout.ok()) {
        return Failure{layout.error()};
    }
    if (layout->rf64) {
        return Failure{QStringLiteral("The sequence is too large for a WAV file.")};
    }
    return std::move(layout->head);
}

// Built for AVX2 as well as for the baseline, the loader picking the one the processor supports: the
// baseline has no instruction to narrow 32-bit values to 16 and spends half the loop emulating one.
// Not under ThreadSanitizer, whose runtime does not exist yet when the loader runs the picking function.
#if defined(__GNUC__) && defined(__x86_64__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
__attribute__((target_clones("avx2", "default")))
#endif
void encodePcm16Frames(std::span<const std::span<const float>> channels, std::uint64_t frames, char* out) {
    static_assert(std::endian::native == std::endian::little, "samples are stored as little-endian");
    // Channel by channel with a fixed stride, so the inner loop has no test per sample.
    const std::size_t width = channels.size();
    for (std::size_t k = 0; k < width; ++k) {
        const float* channel = channels[k].data();
        const auto available = std::min<std::uint64_t>(frames, channels[k].size());
        char* at = out + 2 * k;
        const std::size_t stride = 2 * width;
        if (width == 1) {
            // Mono, the usual recording: contiguous samples, a stride the compiler can see.
            for (std::uint64_t i = 0; i < available; ++i) {
                const std::int16_t sample = toPcm16(channel[i]);
                std::memcpy(at + i * 2, &sample, 2);
            }
            std::memset(at + available * 2, 0, (frames - available) * 2);
            continue;
        }
        for (std::uint64_t i = 0; i < available; ++i) {
            const std::int16_t sample = toPcm16(channel[i]);
            std::memcpy(at + i * stride, &sample, 2);
        }
        for (std::uint64_t i = available; i < frames; ++i) {
            std::memset(at + i * stride, 0, 2);
        }
    }
}

Result<QByteArray> encodeWavPcm16(std::span<const std::span<const float>> channels,
                                  std::uint32_t sampleRate) {
    // A named local, since `list` only points at it and is used until the end.
    const std::span<const float> empty;
    const std::span<const std::span<const float>> list = channels.empty() ? std::span(&empty, 1) : channels;
    const std::uint64_t frames = list.front().size();
    Result<QByteArray> out = wavPcm16Header(frames, list.size(), sampleRate);
    if (!out) {
        return out;
    }
    // Growing the array keeps the header at its front: 100 stereo frames make 44 + 400 = 444
    // bytes.
    out->resize(static_cast<qsizetype>(44 + frames * list.size() * 2));
    encodePcm16Frames(list, frames, out->data() + 44);
    return out;
}

Result<QByteArray> encodeWavPcm16(const SampleChannels& channels, std::uint32_t sampleRate) {
    std::vector<std::span<const float>> spans;
    spans.reserve(channels.size());
    for (const SampleArray& channel : channels) {
        // These are views, so `channels` must stay unchanged until the encoding returns.
        spans.push_back(channel.span());
    }
    return encodeWavPcm16(std::span<const std::span<const float>>(spans), sampleRate);
}

} // namespace kolibra
