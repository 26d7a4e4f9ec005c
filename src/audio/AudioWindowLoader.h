#pragma once

#include "audio/LoadTarget.h"
#include "audio/SampleRangeCache.h"
#include "audio/TimelineReading.h"

#include <QObject>
#include <QTimer>
#include <optional>

namespace kolibra {

/** What the audio window loader looks at on each run. */
struct AudioWindowInputs {
    /** The timeline id, or the path when there is no timeline. */
    QString key;
    SampleChannels channels;
    qint64 windowStart = 0;
    /** Samples in the sequence (timeline length, else the header's count). */
    qint64 total = 0;
    double sampleRate = 0.0;
    double viewStart = 0.0;
    double viewDuration = 0.0;
    /** The progressive source; empty when there is none. */
    AudioRangeReader readAudioRange;
};

/** A window of samples [start, start + count) of the sequence keyed `key`. */
struct AudioWindowRequest {
    QString key;
    qint64 start = 0;
    qint64 count = 0;
    bool operator==(const AudioWindowRequest&) const = default;
};

/**
 * Keeps a decoded window of 2 to 8 seconds around the view while only part of a long sequence is in
 * memory. It waits until the view has stopped moving for a while before it reads, and keeps the
 * windows it read in a small cache so that going back costs nothing.
 */
class AudioWindowLoader : public QObject {
    Q_OBJECT

public:
    static constexpr int defaultWaitMs = 180;
    static constexpr qint64 cacheBytes = 64LL * 1024 * 1024;
    static constexpr int cacheEntries = 16;

    explicit AudioWindowLoader(LoadTarget& target, QObject* parent = nullptr, int waitMs = defaultWaitMs);

    /** Runs after any change of the sequence, its audio window, its rate or the view. */
    void run(const AudioWindowInputs& inputs);

    /** The window a view wants: centred on it, 2 to 8 s, at most 2,000,000 samples; none when empty. */
    static std::optional<AudioWindowRequest> wantedWindow(const AudioWindowInputs& inputs);

    const SampleRangeCache& cache() const { return m_cache; }
    std::optional<AudioWindowRequest> pendingWindow() const { return m_pending; }
    bool isWaiting() const { return m_timer.isActive(); }

private:
    void request(const AudioWindowRequest& window, AudioRangeReader reader, double sampleRate);

    LoadTarget& m_target;
    SampleRangeCache m_cache{cacheBytes, cacheEntries};
    QTimer m_timer;
    QString m_key;
    bool m_started = false;
    std::optional<AudioWindowRequest> m_pending;
    /** The window the latest run asked for; a read that is no longer wanted is dropped. */
    std::optional<AudioWindowRequest> m_wanted;
    AudioRangeReader m_timerReader;
    double m_timerRate = 0.0;
};

} // namespace kolibra
