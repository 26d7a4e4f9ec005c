/*
 * Searches a recording on the calling thread: checks the input, then feeds one detector the range
 * in file order, piece by piece, and lets it finish. The token is looked at before each read and
 * also handed to the detector, so that a stop can be noticed inside a piece as well.
 */
#include "calls/CallDetection.h"

#include "calls/CallDetector.h"

#include <algorithm>

namespace kolibra {

namespace {
// Pieces of about a second at 250 kHz: few reads, little memory.
constexpr qint64 chunkSamples = 1 << 18;
} // namespace

QString detectionCancelledText() {
    return QStringLiteral("The call detection was cancelled.");
}

Result<CallDetectionResult> detectCalls(const ChannelChunkReader& read, const CallDetectionInput& input,
                                        const CallDetectionParameters& parameters,
                                        const DetectionProgress& progress, const CancelToken& cancel) {
    if (const auto problem = parameterProblem(parameters)) {
        return Failure{*problem};
    }
    // Written this way round to refuse NaN too.
    if (!(input.sampleRate > 0)) {
        return Failure{QStringLiteral("the sample rate must be above 0")};
    }
    CallDetector detector(input, parameters);
    // A negative count gives an empty range, which still goes through finish().
    const qint64 end = input.firstSample + std::max<qint64>(0, input.sampleCount);
    for (qint64 start = input.firstSample; start < end;) {
        if (cancel && cancel->isCancelled()) {
            return Failure{detectionCancelledText()};
        }
        Result<SampleArray> chunk = read(start, std::min(chunkSamples, end - start));
        if (!chunk.ok()) {
            return Failure{chunk.error()};
        }
        // Ends the range early but still finishes what was pushed; a short, non-empty piece just
        // moves the next read.
        if (chunk->isEmpty()) {
            break;
        }
        if (!detector.push(chunk->span(), cancel.get())) {
            return Failure{detectionCancelledText()};
        }
        start += chunk->size();
        if (progress) {
            progress(double(start - input.firstSample) / double(end - input.firstSample));
        }
    }
    return detector.finish();
}

} // namespace kolibra
