#pragma once

#include "audio/RangeResult.h"
#include "audio/TimelineReading.h"

#include <QHash>
#include <QObject>
#include <functional>
#include <memory>
#include <vector>

namespace kolibra {

/**
 * The decoded chunks a streamed player plays from. Chunks are 4 s of source samples on a 4 s grid, so
 * that playing forward, seeking back and looping reuse them; the next chunk is asked for 1 s before it
 * is needed; at most 32 MiB is kept, least recently used dropped first; a range already being read is
 * never read twice at once. Lives on the UI thread; answers that come back after the source changed are
 * dropped.
 */
class StreamChunkCache : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 defaultMaxBytes = 32LL * 1024 * 1024;
    static constexpr double chunkSeconds = 4.0;
    static constexpr double lookAheadSeconds = 1.0;

    struct Chunk {
        RangeResult range;
        qint64 byteLength = 0;

        qint64 start() const { return range.startSample; }
        qint64 end() const { return range.startSample + range.sampleCount; }
        bool holds(qint64 sample) const { return sample >= start() && sample < end(); }
    };
    using ChunkPtr = std::shared_ptr<const Chunk>;

    explicit StreamChunkCache(QObject* parent = nullptr, qint64 maxBytes = defaultMaxBytes);

    /** Reads from `reader` from now on; empties the cache and forgets the reads in flight. */
    void setSource(AudioRangeReader reader, double sampleRate, double duration);
    void clear();

    /** The cached chunk holding `sample`, now the most recently used; null when it is not cached. */
    const Chunk* chunkForSample(qint64 sample);
    /**
     * Makes sure the chunk holding `sample` (clamped to the sequence) gets cached. `done(cached)` is
     * called once that is settled, at once when it already is, else from the event loop.
     */
    void ensureChunk(double sample, std::function<void(bool cached)> done = {});
    /** ensureChunk, and the chunk after it when less than 1 s remains after `sample` in its chunk. */
    void ensureBuffered(qint64 sample);

    qint64 chunkLength() const;
    /** ⌊duration × rate⌋: the first sample past the sequence. */
    qint64 endSample() const;
    qint64 cacheBytes() const { return m_cacheBytes; }
    qint64 maxBytes() const { return m_maxBytes; }
    /** Least recently used first. */
    const std::vector<ChunkPtr>& chunks() const { return m_chunks; }
    int pendingCount() const { return int(m_pending.size()); }
    /** Reads started since the cache was made; tests use it to check sharing. */
    int readCount() const { return m_readCount; }

private:
    const Chunk* putChunk(RangeResult range);

    AudioRangeReader m_reader;
    double m_sampleRate = 0.0;
    double m_duration = 0.0;
    qint64 m_maxBytes;
    qint64 m_cacheBytes = 0;
    std::vector<ChunkPtr> m_chunks;
    QHash<QString, std::vector<std::function<void(bool)>>> m_pending;
    quint64 m_generation = 0;
    int m_readCount = 0;
};

} // namespace kolibra
