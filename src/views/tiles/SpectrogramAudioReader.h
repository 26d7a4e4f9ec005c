#pragma once

#include "audio/FutureSupport.h"
#include "audio/SampleRangeCache.h"
#include "audio/TimelineReading.h"

#include <QHash>
#include <QObject>
#include <memory>

namespace kolibra {

/**
 * Reads the audio of spectrogram tiles through the progressive source, with a 128 MiB cache that
 * assembles ranges from adjoining reads and shares reads already in flight. Lives on the UI thread.
 */
class SpectrogramAudioReader : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 cacheBytes = 128LL * 1024 * 1024;
    static constexpr int cacheEntries = 96;

    explicit SpectrogramAudioReader(QObject* parent = nullptr);

    /** The progressive source `readAudioRange` to read from, and the rate of the samples it answers. */
    void setSource(AudioRangeReader readAudioRange, double sampleRate);

    /** [startSample, startSample + sampleCount) of the audio keyed `path` (a timeline id). */
    QFuture<RangeResult> readCachedSpectrogramAudioRange(const QString& path, qint64 startSample,
                                                         qint64 sampleCount);

    const SampleRangeCache& cache() const { return m_cache; }
    int readsInFlight() const { return int(m_inFlight.size()); }

private:
    SampleRangeCache m_cache{cacheBytes, cacheEntries};
    QString m_servedKey;
    QHash<QString, std::shared_ptr<SharedOutcome<RangeResult>>> m_inFlight;
    AudioRangeReader m_readAudioRange;
    double m_sampleRate = 0.0;
};

} // namespace kolibra
