#pragma once

#include "audio/SampleArray.h"

namespace kolibra {

/** What every read of samples answers: one array per channel, `sampleCount` samples each. */
struct RangeResult {
    SampleChannels channels;
    double duration = 0.0;
    qint64 startSample = 0;
    qint64 sampleCount = 0;
    // Set by timeline reads only.
    qint64 totalSamples = 0;
    double sampleRate = 0.0;
    bool complete = false;
};

class SampleRangeResponse;

/** The decoded sample-range response as a range result; its channels keep viewing the response. */
RangeResult rangeResultFromResponse(SampleRangeResponse response);

} // namespace kolibra
