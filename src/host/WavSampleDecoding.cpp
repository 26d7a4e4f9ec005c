#include "host/WavSampleDecoding.h"

#include <bit>
#include <cstring>
#include <vector>

// The decoding loops are built twice on x86-64 GCC, for AVX2 and for the baseline; the loader picks
// the one the processor supports. Not under ThreadSanitizer: the loader runs the picking function
// before the sanitizer's runtime exists, and its instrumented code crashes there.
#if defined(__GNUC__) && defined(__x86_64__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define KOLIBRA_DECODE_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define KOLIBRA_DECODE_CLONES
#endif

namespace kolibra {
namespace {

// Wide: the 24-bit sample is loaded as four bytes and sign-extended by shifts, one load instead of three.
// Only for samples followed by at least one more byte of the same buffer.
template <SampleEncoding E, bool Wide = false> float decodeSample(const std::uint8_t* p) {
    if constexpr (E == SampleEncoding::Pcm24 && Wide) {
        std::uint32_t word = 0;
        std::memcpy(&word, p, sizeof word);
        if constexpr (std::endian::native == std::endian::big) {
            word = ((word & 0xFF) << 24) | ((word & 0xFF00) << 8) | ((word >> 8) & 0xFF00) | (word >> 24);
        }
        return static_cast<float>(static_cast<std::int32_t>(word << 8) >> 8) * 0x1p-23F;
    } else if constexpr (E == SampleEncoding::Pcm8) {
        return (static_cast<float>(p[0]) - 128.0F) * 0.0078125F;
    } else if constexpr (E == SampleEncoding::Pcm16) {
        const auto bits = static_cast<std::uint16_t>(p[0] | (p[1] << 8));
        return static_cast<float>(static_cast<std::int16_t>(bits)) * 0x1p-15F;
    } else if constexpr (E == SampleEncoding::Pcm24) {
        const std::int32_t raw = p[0] | (p[1] << 8) | (p[2] << 16);
        return static_cast<float>((raw ^ 0x800000) - 0x800000) * 0x1p-23F;
    } else {
        const std::uint32_t word =
            static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
            (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
        if constexpr (E == SampleEncoding::Pcm32) {
            return static_cast<float>(static_cast<std::int32_t>(word)) * 0x1p-31F;
        } else if constexpr (E == SampleEncoding::Float32) {
            return std::bit_cast<float>(word);
        } else {
            const std::uint32_t high =
                static_cast<std::uint32_t>(p[4]) | (static_cast<std::uint32_t>(p[5]) << 8) |
                (static_cast<std::uint32_t>(p[6]) << 16) | (static_cast<std::uint32_t>(p[7]) << 24);
            return static_cast<float>(std::bit_cast<double>((static_cast<std::uint64_t>(high) << 32) | word));
        }
    }
}

constexpr std::size_t bytesOf(SampleEncoding e) {
    switch (e) {
    case SampleEncoding::Pcm8:
        return 1;
    case SampleEncoding::Pcm16:
        return 2;
    case SampleEncoding::Pcm24:
        return 3;
    case SampleEncoding::Pcm32:
    case SampleEncoding::Float32:
        return 4;
    case SampleEncoding::Float64:
        return 8;
    }
    return 0;
}

// Packed mono and stereo get a compile-time stride so the compiler can vectorise the common cases.
template <SampleEncoding E, bool Wide, std::size_t Channels>
KOLIBRA_DECODE_CLONES void decodePacked(const std::uint8_t* frames, std::size_t frameCount,
                                        float* const* channelOut) {
    constexpr std::size_t stride = bytesOf(E) * Channels;
    float* first = channelOut[0];
    float* second = channelOut[Channels - 1];
    for (std::size_t i = 0; i < frameCount; ++i) {
        first[i] = decodeSample<E, Wide>(frames + i * stride);
        if constexpr (Channels == 2) {
            second[i] = decodeSample<E, Wide>(frames + i * stride + bytesOf(E));
        }
    }
}

template <SampleEncoding E, bool Wide = false>
void decodeAll(const std::uint8_t* frames, std::size_t frameCount, std::size_t blockAlign,
               std::size_t channelCount, float* const* channelOut) {
    if (blockAlign == bytesOf(E) * channelCount && channelCount == 1) {
        decodePacked<E, Wide, 1>(frames, frameCount, channelOut);
        return;
    }
    if (blockAlign == bytesOf(E) * channelCount && channelCount == 2) {
        decodePacked<E, Wide, 2>(frames, frameCount, channelOut);
        return;
    }
    for (std::size_t i = 0; i < frameCount; ++i) {
        const std::uint8_t* frame = frames + i * blockAlign;
        for (std::size_t c = 0; c < channelCount; ++c) {
            channelOut[c][i] = decodeSample<E, Wide>(frame + c * bytesOf(E));
        }
    }
}

#if defined(__GNUC__) && !defined(__clang__)
using Bytes16 = std::uint8_t __attribute__((vector_size(16)));
using Ints4 = std::int32_t __attribute__((vector_size(16)));
using Floats4 = float __attribute__((vector_size(16)));

// Four 24-bit samples from the first 12 of 16 readable bytes: each lands in the top three bytes of a
// 32-bit lane (one byte shuffle), so the lane holds the sample times 256 and converts exactly.
__attribute__((always_inline)) inline Floats4 decodeFour24(const std::uint8_t* p) {
    Bytes16 bytes;
    std::memcpy(&bytes, p, sizeof bytes);
    const Bytes16 zero = {};
    const Bytes16 spread = {16, 0, 1, 2, 16, 3, 4, 5, 16, 6, 7, 8, 16, 9, 10, 11};
    const auto lanes = reinterpret_cast<Ints4>(__builtin_shuffle(bytes, zero, spread));
    return __builtin_convertvector(lanes, Floats4) * 0x1p-31F;
}

// Packed 24-bit mono or stereo, four frames at a time while 16 bytes can be loaded; answers how many
// frames it decoded, the rest being left to the sample-by-sample path.
KOLIBRA_DECODE_CLONES std::size_t decodePacked24(const std::uint8_t* frames, std::size_t frameCount,
                                                 std::size_t channelCount, float* const* channelOut) {
    if constexpr (std::endian::native != std::endian::little) {
        return 0;
    }
    const std::size_t stride = 3 * channelCount;
    std::size_t i = 0;
    for (; (i + 4) * stride + 4 <= frameCount * stride; i += 4) {
        const std::uint8_t* p = frames + i * stride;
        if (channelCount == 1) {
            const Floats4 values = decodeFour24(p);
            std::memcpy(channelOut[0] + i, &values, sizeof values);
        } else {
            const Floats4 first = decodeFour24(p);       // L0 R0 L1 R1
            const Floats4 second = decodeFour24(p + 12); // L2 R2 L3 R3
            const Floats4 left = __builtin_shuffle(first, second, Ints4{0, 2, 4, 6});
            const Floats4 right = __builtin_shuffle(first, second, Ints4{1, 3, 5, 7});
            std::memcpy(channelOut[0] + i, &left, sizeof left);
            std::memcpy(channelOut[1] + i, &right, sizeof right);
        }
    }
    return i;
}
#else
std::size_t decodePacked24(const std::uint8_t*, std::size_t, std::size_t, float* const*) {
    return 0;
}
#endif

// Every 24-bit sample but those of the last frame is followed by a byte of the next frame, so all frames
// but the last are decoded wide.
void decodePcm24(const std::uint8_t* frames, std::size_t frameCount, std::size_t blockAlign,
                 std::size_t channelCount, float* const* channelOut) {
    std::vector<float*> out(channelOut, channelOut + channelCount);
    if ((channelCount == 1 || channelCount == 2) && blockAlign == 3 * channelCount) {
        const std::size_t done = decodePacked24(frames, frameCount, channelCount, out.data());
        for (float*& channel : out) {
            channel += done;
        }
        frames += done * blockAlign;
        frameCount -= done;
    }
    if (frameCount == 0) {
        return;
    }
    const std::size_t last = frameCount - 1;
    decodeAll<SampleEncoding::Pcm24, true>(frames, last, blockAlign, channelCount, out.data());
    for (float*& channel : out) {
        channel += last;
    }
    decodeAll<SampleEncoding::Pcm24>(frames + last * blockAlign, 1, blockAlign, channelCount, out.data());
}

} // namespace

Result<SampleEncoding> sampleEncodingOf(std::uint16_t audioFormat, std::uint16_t bitsPerSample) {
    if (audioFormat == 1) {
        switch (bitsPerSample) {
        case 8:
            return SampleEncoding::Pcm8;
        case 16:
            return SampleEncoding::Pcm16;
        case 24:
            return SampleEncoding::Pcm24;
        case 32:
            return SampleEncoding::Pcm32;
        default:
            return Failure{QStringLiteral("Unsupported %1-bit PCM depth.").arg(bitsPerSample)};
        }
    }
    switch (bitsPerSample) {
    case 32:
        return SampleEncoding::Float32;
    case 64:
        return SampleEncoding::Float64;
    default:
        return Failure{QStringLiteral("Unsupported %1-bit depth for this WAV format.").arg(bitsPerSample)};
    }
}

void decodeFrames(SampleEncoding encoding, const std::uint8_t* frames, std::size_t frameCount,
                  std::size_t blockAlign, std::size_t channelCount, float* const* channelOut) {
    switch (encoding) {
    case SampleEncoding::Pcm8:
        return decodeAll<SampleEncoding::Pcm8>(frames, frameCount, blockAlign, channelCount, channelOut);
    case SampleEncoding::Pcm16:
        return decodeAll<SampleEncoding::Pcm16>(frames, frameCount, blockAlign, channelCount, channelOut);
    case SampleEncoding::Pcm24:
        return decodePcm24(frames, frameCount, blockAlign, channelCount, channelOut);
    case SampleEncoding::Pcm32:
        return decodeAll<SampleEncoding::Pcm32>(frames, frameCount, blockAlign, channelCount, channelOut);
    case SampleEncoding::Float32:
        return decodeAll<SampleEncoding::Float32>(frames, frameCount, blockAlign, channelCount, channelOut);
    case SampleEncoding::Float64:
        return decodeAll<SampleEncoding::Float64>(frames, frameCount, blockAlign, channelCount, channelOut);
    }
}

} // namespace kolibra
