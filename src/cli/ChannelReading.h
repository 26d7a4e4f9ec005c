#pragma once

#include "audio/SampleArray.h"
#include "host/Result.h"

#include <QString>
#include <cstdint>

namespace kolibra {
class SampleRangeReader;
}

namespace kolibra::cli {

/**
 * One channel of [start, start + count), read in pieces no larger than a range answer allows. A range
 * that fits one answer is shown in place, without a copy.
 */
Result<SampleArray> readChannel(SampleRangeReader& reader, const QString& path, int channel,
                                std::uint64_t start, std::uint64_t count);

} // namespace kolibra::cli
