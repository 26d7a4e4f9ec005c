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
            Result<SampleRangeResponse> decoded = SampleRangeResponse::decode(std::move(answer).value());
            if (!decoded.ok()) {
                throw HostFailure(decoded.error());
            }
            const auto response = std::make_shared<const SampleRangeResponse>(std::move(decoded).value());
            RangeResult range;
            range.startSample = static_cast<qint64>(response->startSample());
            range.sampleCount = static_cast<qint64>(response->sampleCount());
            range.duration = response->duration();
            range.channels.reserve(response->channelCount());
            for (std::size_t c = 0; c < response->channelCount(); ++c) {
                const std::span<const float> samples = response->channel(c);
                range.channels.emplace_back(response, samples.data(), static_cast<qsizetype>(samples.size()));
            }
            return range;
        });
}

FileRangeReader makeFileRangeReader(HostClient& host) {
    return [&host](const QString& path, qint64 startSample, qint64 sampleCount) {
        return readFileRange(host, path, startSample, sampleCount);
    };
}

} // namespace kolibra
