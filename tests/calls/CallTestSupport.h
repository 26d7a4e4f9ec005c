#pragma once

#include "calls/CallDetection.h"
#include "support/SyntheticCalls.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace kolibra::test {

/** Reads a whole recording held in memory, a piece at a time, as a file would be read. */
inline ChannelChunkReader memoryReader(const std::vector<float>& samples) {
    return [&samples](qint64 start, qint64 count) -> Result<SampleArray> {
        const auto from = std::min<std::size_t>(std::size_t(start), samples.size());
        const auto to = std::min<std::size_t>(from + std::size_t(count), samples.size());
        return SampleArray(
            std::vector<float>(samples.begin() + std::ptrdiff_t(from), samples.begin() + std::ptrdiff_t(to)));
    };
}

/** The input of samples drawn at `realRate`, stored as a file slowed down `factor` times. */
inline CallDetectionInput inputOf(const std::vector<float>& samples, double realRate, double factor = 1) {
    return {realRate / factor, factor, 0, qint64(samples.size())};
}

/** Detects with `parameters` over samples drawn at `realRate`, stored `factor` times slowed down. */
inline CallDetectionResult detect(const std::vector<float>& samples, double realRate, double factor = 1,
                                  const CallDetectionParameters& parameters = {}) {
    auto result = detectCalls(memoryReader(samples), inputOf(samples, realRate, factor), parameters);
    EXPECT_TRUE(result.ok()) << result.error().toStdString();
    return result.ok() ? std::move(result).value() : CallDetectionResult{};
}

/** Which placed call each detection lies on (overlapping it in time), or -1 for none. */
inline std::vector<int> matchCalls(const std::vector<Call>& detected,
                                   const std::vector<SyntheticCall>& placed) {
    std::vector<int> match;
    for (const Call& call : detected) {
        int found = -1;
        for (std::size_t i = 0; i < placed.size() && found < 0; ++i) {
            if (call.start < placed[i].start + placed[i].duration && call.end > placed[i].start) {
                found = int(i);
            }
        }
        match.push_back(found);
    }
    return match;
}

} // namespace kolibra::test
