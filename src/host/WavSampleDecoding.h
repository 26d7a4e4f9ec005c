#pragma once

#include "host/Result.h"

#include <cstddef>
#include <cstdint>

namespace kolibra {

/** The sample encodings a WAV file may hold: integer PCM of 8 to 32 bits, IEEE float of 32 or 64 bits. */
enum class SampleEncoding { Pcm8, Pcm16, Pcm24, Pcm32, Float32, Float64 };

/** The encoding of a validated header, or "Unsupported {bits}-bit PCM depth." (format 1) or
 *  "Unsupported {bits}-bit depth for this WAV format." (format 3). */
Result<SampleEncoding> sampleEncodingOf(std::uint16_t audioFormat, std::uint16_t bitsPerSample);

/** Bytes from one sample to the next channel's within a frame: ⌈bitsPerSample / 8⌉. */
constexpr std::size_t sampleStride(std::uint16_t bitsPerSample) {
    return (bitsPerSample + 7U) / 8U;
}

/**
 * Decodes `frameCount` interleaved frames starting at `frames` into planar floats: the sample of channel c
 * in frame i goes to `channelOut[c][i]`. Bytes of a frame beyond its last channel are padding.
 * 8-bit gives (u − 128) / 128, 16/24/32-bit s / 2^(bits−1) (32-bit rounded to single first), float
 * copied, double rounded to single: all exact or correctly rounded, identical to the same rules in double.
 */
void decodeFrames(SampleEncoding encoding, const std::uint8_t* frames, std::size_t frameCount,
                  std::size_t blockAlign, std::size_t channelCount, float* const* channelOut);

} // namespace kolibra
