/*
 * Wraps a decoded response as a range result without copying its samples.
 */
#include "audio/RangeResult.h"

#include "audio/SampleRangeResponse.h"

namespace kolibra {

RangeResult rangeResultFromResponse(SampleRangeResponse response) {
    // The response moves to the heap first: each channel array shares this owner, so the spans
    // into it stay valid after the function returns.
    const auto owner = std::make_shared<const SampleRangeResponse>(std::move(response));
    RangeResult result;
    for (std::size_t c = 0; c < owner->channelCount(); ++c) {
        const std::span<const float> channel = owner->channel(c);
        result.channels.emplace_back(owner, channel.data(), qsizetype(channel.size()));
    }
    result.startSample = qint64(owner->startSample());
    result.sampleCount = qint64(owner->sampleCount());
    result.duration = owner->duration();
    return result;
}

} // namespace kolibra
