/*
 * Reads a range of WAV frames through the host client and decodes the answer in a continuation of
 * the same future. A refused read and an undecodable response both end as a HostFailure, so
 * callers handle one kind of error.
 */
#include "audio/HostFileRange.h"

#include "audio/SampleRangeResponse.h"
#include "host/HostClient.h"

namespace kolibra {

QFuture<RangeResult> readFileRange(HostClient& host, const QString& path, qint64 startSample,
                                   qint64 sampleCount) {
    // The client's continuation already runs on the UI thread; this one runs right after it.
    return host.readWavSampleRangeF32(path, startSample, sampleCount)
        .then(QtFuture::Launch::Sync, [](Result<QByteArray> answer) {
            if (!answer.ok()) {
                throw HostFailure(answer.error());
            }
            Result<RangeResult> decoded = decodeSampleRange(std::move(answer).value());
            if (!decoded.ok()) {
                throw HostFailure(decoded.error());
            }
            return std::move(decoded).value();
        });
}

FileRangeReader makeFileRangeReader(HostClient& host) {
    // The client is captured by reference, so it must outlive the returned reader and its copies.
    return [&host](const QString& path, qint64 startSample, qint64 sampleCount) {
        return readFileRange(host, path, startSample, sampleCount);
    };
}

} // namespace kolibra
