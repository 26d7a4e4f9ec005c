/*
 * Turns a binary "KVR1" response into planar float channels after checking its header against the
 * number of bytes received. Inconsistent sizes are refused before any sample is read; then the
 * byte array is either kept and viewed in place or converted into a float vector. Which of the two
 * happened is told only by whether that vector is empty, and the sample accessors rely on it.
 */
#include "audio/SampleRangeResponse.h"

#include <bit>
#include <cstring>
#include <memory>

namespace kolibra {
namespace {

// The tag takes bytes 0 to 3, then come the data offset at 4, channels at 8, rate at 12, start at
// 16 and count at 24, eight bytes long.
constexpr std::uint64_t headerLength = 32;
// The UI's numbers were doubles: larger starts or counts could not be held exactly.
constexpr std::uint64_t maxExactInteger = (std::uint64_t{1} << 53) - 1;
// The channel count comes from a WAV header's 16-bit field; anything larger is not a response of the host,
// and believing it would build billions of empty channels from 32 bytes.
constexpr std::uint32_t maxChannels = 0xFFFF;

// Little-endian, assembled bytewise so that neither alignment nor the machine's byte order
// matters. Each byte is widened before its shift, as a high byte shifted by 24 would not fit an
// int.
std::uint32_t u32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint64_t u64(const std::uint8_t* p) {
    return u32(p) | (static_cast<std::uint64_t>(u32(p + 4)) << 32);
}

} // namespace

Result<SampleRangeResponse> SampleRangeResponse::decode(QByteArray bytes) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    const auto length = static_cast<std::uint64_t>(bytes.size());
    // Has to come first, since the field reads below go as far as byte 31.
    if (length < headerLength) {
        return Failure{QStringLiteral("The binary WAV response is truncated.")};
    }
    if (std::memcmp(data, "KVR1", 4) != 0) {
        return Failure{QStringLiteral("The binary WAV response is invalid.")};
    }
    const std::uint32_t dataOffset = u32(data + 4);
    const std::uint32_t channels = u32(data + 8);
    const std::uint32_t sampleRate = u32(data + 12);
    const std::uint64_t start = u64(data + 16);
    const std::uint64_t count = u64(data + 24);
    if (start > maxExactInteger || count > maxExactInteger) {
        return Failure{QStringLiteral("The binary WAV range exceeds the numeric precision of the UI.")};
    }
    // channels < 2^32 and count < 2^53, so the product and the expected length cannot overflow 128 bits;
    // compare without forming them when they would not fit 64.
    const bool fits = channels == 0 || count <= (length / 4) / channels;
    // `fits` is tested before the product is formed, so the multiplication cannot wrap. Two
    // channels of 100 frames at offset 32 need 832 bytes; a longer response is accepted, and so is
    // a count of 0.
    if (dataOffset < headerLength || channels == 0 || channels > maxChannels || sampleRate == 0 || !fits ||
        length < dataOffset + 4 * (count * channels)) {
        return Failure{QStringLiteral("The binary WAV response is inconsistent.")};
    }

    SampleRangeResponse response;
    response.m_dataOffset = dataOffset;
    response.m_channelCount = channels;
    response.m_sampleRate = sampleRate;
    response.m_startSample = start;
    response.m_sampleCount = count;
    const std::uint64_t total = count * channels;
    const std::uint8_t* first = data + dataOffset;
    if (std::endian::native == std::endian::little &&
        reinterpret_cast<std::uintptr_t>(first) % alignof(float) == 0) {
        // Moving the array hands over its buffer without relocating it, so the alignment just
        // tested still holds.
        response.m_bytes = std::move(bytes);
    } else if (total > 0) {
        response.m_copy.resize(total);
        for (std::uint64_t i = 0; i < total; ++i) {
            response.m_copy[i] = std::bit_cast<float>(u32(first + 4 * i));
        }
    }
    return response;
}

Result<SampleRangeResponse> SampleRangeResponse::decode(std::span<const std::uint8_t> byteValues) {
    return decode(QByteArray(reinterpret_cast<const char*>(byteValues.data()),
                             static_cast<qsizetype>(byteValues.size())));
}

const float* SampleRangeResponse::samples() const {
    return m_copy.empty() ? reinterpret_cast<const float*>(m_bytes.constData() + m_dataOffset)
                          : m_copy.data();
}

std::span<const float> SampleRangeResponse::channel(std::size_t index) const {
    // An empty range stops here, because its response may have kept no bytes for a pointer to be
    // formed from.
    if (index >= m_channelCount || m_sampleCount == 0) {
        return {};
    }
    // Channels lie one after another: with 100 frames each, channel 1 starts at float 100.
    return {samples() + index * m_sampleCount, static_cast<std::size_t>(m_sampleCount)};
}

Result<RangeResult> decodeSampleRange(QByteArray bytes) {
    auto decoded = SampleRangeResponse::decode(std::move(bytes));
    if (!decoded) {
        return Failure{decoded.error()};
    }
    return rangeResultFromResponse(std::move(decoded).value());
}

} // namespace kolibra
