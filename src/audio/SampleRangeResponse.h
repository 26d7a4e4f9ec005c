#pragma once

#include "audio/RangeResult.h"
#include "host/Result.h"

#include <QByteArray>
#include <cstdint>
#include <span>
#include <vector>

namespace kolibra {

/**
 * A decoded "KVR1" sample-range response: planar float channels of `sampleCount` frames from
 * `startSample`. When the samples are 4-byte aligned in the response's memory, the channels are views
 * into it (the response is kept alive, nothing is copied); otherwise they are copied out once.
 * A channel count above 65,535 (more than a WAV file can hold) is refused as inconsistent.
 */
class SampleRangeResponse {
public:
    /** Decodes a response held in a byte array; shares its memory when the samples are aligned. */
    static Result<SampleRangeResponse> decode(QByteArray bytes);

    /** Decodes a response given as byte values (copied into a new array first). */
    static Result<SampleRangeResponse> decode(std::span<const std::uint8_t> byteValues);

    std::size_t channelCount() const { return m_channelCount; }
    std::span<const float> channel(std::size_t index) const;
    std::uint32_t sampleRate() const { return m_sampleRate; }
    std::uint64_t startSample() const { return m_startSample; }
    std::uint64_t sampleCount() const { return m_sampleCount; }
    /** The length of the returned range in seconds (count / sample rate), not the file's. */
    double duration() const { return static_cast<double>(m_sampleCount) / m_sampleRate; }
    /** Whether the channels are views into the response bytes rather than a copy. */
    bool isInPlace() const { return m_copy.empty() && m_sampleCount > 0; }

private:
    SampleRangeResponse() = default;

    const float* samples() const;

    QByteArray m_bytes;        // the response; its samples are viewed in place when m_copy is empty
    std::vector<float> m_copy; // the samples when they could not be used in place
    std::uint32_t m_dataOffset = 0;
    std::size_t m_channelCount = 0;
    std::uint32_t m_sampleRate = 0;
    std::uint64_t m_startSample = 0;
    std::uint64_t m_sampleCount = 0;
};

/** readFileRange's decoded result: channels as SampleArrays sharing the response (copied once when
 * unaligned), `startSample`, `sampleCount` and `duration` from the response. */
Result<RangeResult> decodeSampleRange(QByteArray bytes);

} // namespace kolibra
