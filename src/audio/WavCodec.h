#pragma once

#include "audio/SampleArray.h"
#include "host/Result.h"
#include "host/WavChunks.h"

#include <QByteArray>
#include <cstdint>
#include <span>
#include <vector>

namespace kolibra {

/** The six header fields the whole-file decoder reports (no offsets or counts). */
struct WavFormat {
    std::uint16_t audioFormat = 0;
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint32_t byteRate = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;

    bool operator==(const WavFormat&) const = default;
};

/** A whole WAV file decoded: one float array per channel, each sampleCount long. */
struct DecodedWav {
    WavFormat metadata;
    SampleChannels channels;
    double duration = 0.0; // sampleCount / sampleRate
};

/**
 * Decodes the bytes of a whole WAV file with the host's header rules. The only difference is that a
 * "fmt " chunk with format code 0 counts as decoded, so it fails as "Unsupported WAV format 0. …".
 * Depth errors come only when a sample needs decoding: a file with no complete frame always decodes.
 */
Result<DecodedWav> decodeWav(std::span<const std::uint8_t> bytes);

/**
 * Writes a 16-bit PCM WAV file with a 44-byte header. The first channel's length decides the frame count;
 * shorter channels are padded with 0. Samples are clamped to [−1, 1], scaled by 32,768 below zero and
 * 32,767 otherwise, and truncated toward zero; NaN gives 0. No channels means one empty channel.
 * Data over 4 GiB cannot be described by the 32-bit size fields and is refused, as is a byte rate
 * (rate x channels x 2) over the 32 bits of its field.
 */
Result<QByteArray> encodeWavPcm16(std::span<const std::span<const float>> channels, std::uint32_t sampleRate);
Result<QByteArray> encodeWavPcm16(const SampleChannels& channels, std::uint32_t sampleRate);

/** The 44-byte header encodeWavPcm16 writes for `frames` frames, for files written a block at a time. */
Result<QByteArray> wavPcm16Header(std::uint64_t frames, std::uint64_t channelCount, std::uint32_t sampleRate);

/** The bytes a 16-bit PCM file holds before and after its samples. */
struct WavPcm16Layout {
    QByteArray head; // container header, "fmt ", the chunks before the samples and the "data" header
    QByteArray tail; // the chunks after the samples
    bool rf64 = false;
};

/**
 * The layout of a saved file: the 44-byte header of wavPcm16Header when there are no `chunks` (written
 * in their order, each before or after the samples as it came) and the sizes fit 32 bits; otherwise an
 * RF64 file, whose "ds64" chunk carries the 64-bit sizes. Chunks without contents are left out. Refuses
 * only what no header can hold: a byte rate over 32 bits or more than 32,767 channels.
 */
Result<WavPcm16Layout> wavPcm16Layout(std::uint64_t frames, std::uint64_t channelCount,
                                      std::uint32_t sampleRate, std::span<const WavChunk> chunks = {});

/** `frames` interleaved 16-bit frames of the channels at `out`, converted as encodeWavPcm16 does. */
void encodePcm16Frames(std::span<const std::span<const float>> channels, std::uint64_t frames, char* out);

} // namespace kolibra
