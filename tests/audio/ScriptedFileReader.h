#pragma once

#include "audio/FutureSupport.h"
#include "audio/HostFailure.h"
#include "audio/TimelineReading.h"

#include <QFuture>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace kolibra::test {

/**
 * Stands in for the sample-range command over one file whose sample of channel c at frame i is
 * `sample(c, i)`. Answers at once, or holds its answers while `holding` until release() sends them in
 * order; while `failing` it answers with a host failure.
 */
class ScriptedFileReader {
public:
    using SampleFunction = std::function<float(int channel, qint64 index)>;

    ScriptedFileReader(int channels, qint64 length, SampleFunction sample)
        : m_channels(channels), m_length(length), m_sample(std::move(sample)) {}

    bool holding = false;
    bool failing = false;
    int requestCount = 0;

    FileRangeReader reader() {
        return [this](const QString&, qint64 start, qint64 count) {
            ++requestCount;
            auto promise = startedPromise<RangeResult>();
            if (failing) {
                reject(*promise, std::make_exception_ptr(HostFailure(QStringLiteral("read failed"))));
            } else if (holding) {
                m_held.push_back([this, promise, start, count] { fulfil(*promise, answer(start, count)); });
            } else {
                fulfil(*promise, answer(start, count));
            }
            return promise->future();
        };
    }

    std::size_t heldCount() const { return m_held.size(); }

    /** Sends the held answers, oldest first. */
    void release() {
        holding = false;
        for (auto& send : std::exchange(m_held, {})) {
            send();
        }
    }

private:
    RangeResult answer(qint64 start, qint64 count) const {
        const qint64 from = std::min(start, m_length);
        const qint64 n = std::min(count, m_length - from);
        RangeResult r;
        for (int c = 0; c < m_channels; ++c) {
            std::vector<float> samples(std::size_t(std::max<qint64>(0, n)));
            for (qint64 i = 0; i < n; ++i) {
                samples[std::size_t(i)] = m_sample(c, from + i);
            }
            r.channels.emplace_back(std::move(samples));
        }
        r.startSample = from;
        r.sampleCount = n;
        return r;
    }

    int m_channels;
    qint64 m_length;
    SampleFunction m_sample;
    std::vector<std::function<void()>> m_held;
};

} // namespace kolibra::test
