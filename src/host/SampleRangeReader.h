#pragma once

#include "host/Result.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

namespace kolibra {

/**
 * The body of read_wav_sample_range_f32: reads frames of a WAV file and answers the "KVR1" response
 * (32-byte header, then planar little-endian floats). Nothing about the file is kept between calls;
 * only memory is: answers the caller has released are reused, because touching fresh pages for every
 * multi-megabyte answer costs more than decoding it. Use one reader per thread.
 */
class SampleRangeReader {
public:
    static constexpr std::uint64_t maxSampleCount = 2'000'000;
    static constexpr std::uint32_t headerLength = 32;

    SampleRangeReader();

    /** The response for frames [startSample, startSample + sampleCount) clamped to the file, or an error
     * text. */
    Result<QByteArray> read(const QString& path, std::uint64_t startSample, std::uint64_t sampleCount);

private:
    QByteArray takeBuffer(qsizetype size);
    void keepBuffer(const QByteArray& buffer);

    std::vector<QByteArray> m_pool;
    std::vector<std::uint8_t> m_chunk;
};

} // namespace kolibra
