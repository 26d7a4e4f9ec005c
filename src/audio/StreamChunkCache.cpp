/*
 * Reads source samples in grid-aligned chunks and keeps them in a list ordered by use. A request
 * either finds its chunk, joins a read in flight or starts one; the answer enters the list,
 * evicting old chunks, and then the waiters are told. Lookups never read, so a block callback can
 * ask for buffering and take what is there. A generation number, raised on each clear, marks
 * answers that belong to an earlier source.
 */
#include "audio/StreamChunkCache.h"

#include "audio/FutureSupport.h"

#include <QTimer>
#include <algorithm>
#include <cmath>

namespace kolibra {

StreamChunkCache::StreamChunkCache(QObject* parent, qint64 maxBytes)
    : QObject(parent), m_maxBytes(maxBytes) {}

void StreamChunkCache::setSource(AudioRangeReader reader, double sampleRate, double duration) {
    clear();
    m_reader = std::move(reader);
    m_sampleRate = sampleRate;
    m_duration = duration;
}

void StreamChunkCache::clear() {
    m_chunks.clear();
    m_cacheBytes = 0;
    // Waiters of forgotten reads are never called: their player has moved on.
    m_pending.clear();
    ++m_generation;
}

// At 48000 Hz a chunk is 192000 samples. The minimum of 1 keeps the grid division in ensureChunk
// from dividing by zero.
qint64 StreamChunkCache::chunkLength() const {
    return std::max<qint64>(1, qint64(std::floor(m_sampleRate * chunkSeconds)));
}

qint64 StreamChunkCache::endSample() const {
    return qint64(std::floor(m_duration * m_sampleRate));
}

const StreamChunkCache::Chunk* StreamChunkCache::chunkForSample(qint64 sample) {
    // The block callback asks once per frame: the most recent chunk answers almost always.
    if (!m_chunks.empty() && m_chunks.back()->holds(sample)) {
        return m_chunks.back().get();
    }
    const auto found = std::find_if(m_chunks.begin(), m_chunks.end(),
                                    [sample](const ChunkPtr& chunk) { return chunk->holds(sample); });
    if (found == m_chunks.end()) {
        return nullptr;
    }
    // Moves the chunk to the back, the most recently used end: A B C becomes B C A when A is
    // found. The pointer returned holds until the chunk is evicted or the cache cleared.
    std::rotate(found, found + 1, m_chunks.end());
    return m_chunks.back().get();
}

void StreamChunkCache::ensureChunk(double sample, std::function<void(bool)> done) {
    const qint64 end = endSample();
    const qint64 s = std::clamp<qint64>(qint64(std::floor(sample)), 0, std::max<qint64>(0, end));
    if (chunkForSample(s)) {
        if (done) {
            done(true);
        }
        return;
    }
    const qint64 length = chunkLength();
    // Rounds down to the grid. With 10 s at 48000 Hz, sample 400000 gives start 384000 and a count
    // of 96000, cut short by the end of the sequence.
    const qint64 start = s / length * length;
    const qint64 count = std::min(length, end - start);
    if (count <= 0 || !m_reader) {
        if (done) {
            done(false);
        }
        return;
    }
    const QString key = QString::number(start) + u':' + QString::number(count);
    auto pending = m_pending.find(key);
    if (pending != m_pending.end()) {
        if (done) {
            pending->push_back(std::move(done));
        }
        return;
    }
    // The entry is made even without a waiter: its presence alone marks the read as in flight.
    auto& firstWaiters = m_pending[key];
    if (done) {
        firstWaiters.push_back(std::move(done));
    }
    ++m_readCount;
    const quint64 generation = m_generation;
    const auto settle = [this, key, generation](bool ok, RangeResult range) {
        if (generation != m_generation) {
            return;
        }
        // Taken out before the calls, since a waiter may ask for another chunk and change the
        // table. After a failed read the range can be asked for again.
        auto waiters = m_pending.take(key);
        const bool cached = ok && range.sampleCount > 0 && putChunk(std::move(range)) != nullptr;
        for (auto& waiter : waiters) {
            waiter(cached);
        }
    };
    whenSettled(
        m_reader(start, count), this, [settle](RangeResult range) { settle(true, std::move(range)); },
        [settle](const std::exception_ptr&) { settle(false, {}); });
}

void StreamChunkCache::ensureBuffered(qint64 sample) {
    ensureChunk(double(sample));
    const Chunk* chunk = chunkForSample(sample);
    // At 48000 Hz, sample 150000 in a chunk ending at 192000 has 42000 samples left, under the
    // 48000 of look-ahead, so the next chunk is requested.
    if (chunk && double(chunk->end() - sample) < m_sampleRate * lookAheadSeconds) {
        ensureChunk(double(chunk->end()));
    }
}

const StreamChunkCache::Chunk* StreamChunkCache::putChunk(RangeResult range) {
    const qint64 start = range.startSample;
    const qint64 end = range.startSample + range.sampleCount;
    for (const ChunkPtr& cached : m_chunks) {
        if (cached->holds(start) && cached->end() >= end) {
            return chunkForSample(start);
        }
    }
    qint64 bytes = 0;
    for (const SampleArray& channel : range.channels) {
        bytes += channel.byteLength();
    }
    m_chunks.push_back(std::make_shared<const Chunk>(Chunk{std::move(range), bytes}));
    m_cacheBytes += bytes;
    // The newest chunk stays even when it alone exceeds the limit, so the pointer returned below
    // is valid.
    while (m_chunks.size() > 1 && m_cacheBytes > m_maxBytes) {
        m_cacheBytes -= m_chunks.front()->byteLength;
        m_chunks.erase(m_chunks.begin());
    }
    return m_chunks.back().get();
}

} // namespace kolibra
