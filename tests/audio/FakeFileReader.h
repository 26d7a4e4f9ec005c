#pragma once

#include "audio/TimelineReading.h"

#include <QFuture>
#include <QString>
#include <vector>

namespace kolibra::test {

/**
 * Stands in for the sample-range command: file `path` has `channels` channels and `length` frames,
 * and the sample of channel c at frame i is fakeSample(c, i). Answers at once and logs every request.
 */
class FakeFileReader {
public:
    struct Request {
        QString path;
        qint64 start;
        qint64 count;
        bool operator==(const Request&) const = default;
    };

    FakeFileReader(int channels, qint64 length) : m_channels(channels), m_length(length) {}

    static float fakeSample(int channel, qint64 index) { return float(channel * 1000 + index % 1000); }

    FileRangeReader reader() {
        return [this](const QString& path, qint64 start, qint64 count) {
            requests.push_back({path, start, count});
            const qint64 from = std::min(start, m_length);
            const qint64 n = std::min(count, m_length - from);
            RangeResult r;
            for (int c = 0; c < m_channels; ++c) {
                std::vector<float> samples(static_cast<std::size_t>(n));
                for (qint64 i = 0; i < n; ++i) {
                    samples[std::size_t(i)] = fakeSample(c, from + i);
                }
                r.channels.emplace_back(std::move(samples));
            }
            r.startSample = from;
            r.sampleCount = n;
            return QtFuture::makeReadyFuture(r);
        };
    }

    std::vector<Request> requests;

private:
    int m_channels;
    qint64 m_length;
};

} // namespace kolibra::test
