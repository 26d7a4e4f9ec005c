#pragma once

#include "audio/SampleArray.h"
#include "calls/Call.h"
#include "calls/CallParameters.h"
#include "host/Result.h"

#include <atomic>
#include <functional>
#include <memory>

namespace kolibra {

/**
 * Stops a detection from another thread: whoever started it trips the flag (the file changed, the
 * user gave up) and the detection stops before its next frame.
 */
class CancelFlag {
public:
    void cancel() { m_cancelled.store(true, std::memory_order_relaxed); }
    bool isCancelled() const { return m_cancelled.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> m_cancelled = false;
};

using CancelToken = std::shared_ptr<CancelFlag>;

/** The share of the range searched so far, 0 to 1. */
using DetectionProgress = std::function<void(double fraction)>;

/**
 * Reads one channel's file samples [start, start + count): blocking, for a thread that may wait. An
 * answer shorter than asked ends the recording there.
 */
using ChannelChunkReader = std::function<Result<SampleArray>(qint64 start, qint64 count)>;

/** The text of a detection stopped by its cancel token. */
QString detectionCancelledText();

/**
 * Finds and measures every call of the input's range, reading it chunk by chunk with `read`: memory
 * stays bounded whatever the length. Runs on the calling thread (never the UI thread); `progress` is
 * called on it after each chunk. Fails with the reader's text, with detectionCancelledText() once the
 * token is tripped, or with parameterProblem()'s text.
 */
Result<CallDetectionResult> detectCalls(const ChannelChunkReader& read, const CallDetectionInput& input,
                                        const CallDetectionParameters& parameters,
                                        const DetectionProgress& progress = {},
                                        const CancelToken& cancel = {});

} // namespace kolibra
