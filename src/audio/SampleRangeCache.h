#pragma once

#include "audio/RangeResult.h"

#include <QString>
#include <optional>
#include <vector>

namespace kolibra {

/**
 * A least-recently-used store of decoded sample ranges, keyed by a path (a file path or a timeline id),
 * with limits on its bytes and entries. Ranges are shared, never copied in; a range assembled from
 * several entries is a copy.
 */
class SampleRangeCache {
public:
    static constexpr qint64 defaultMaxBytes = 64LL * 1024 * 1024;
    static constexpr int defaultMaxEntries = 16;

    struct Entry {
        QString path;
        RangeResult range;
        qint64 byteLength = 0;
    };

    explicit SampleRangeCache(qint64 maxBytes = defaultMaxBytes, int maxEntries = defaultMaxEntries);

    /** [startSample, startSample + sampleCount) of `path`, from one entry or assembled from adjoining ones.
     */
    std::optional<RangeResult> get(const QString& path, qint64 startSample, qint64 sampleCount,
                                   double sampleRate);
    void put(const QString& path, const RangeResult& range);
    void clear();

    int size() const { return int(m_entries.size()); }
    qint64 byteLength() const { return m_totalBytes; }
    qint64 maxBytes() const { return m_maxBytes; }
    int maxEntries() const { return m_maxEntries; }
    /** Least recently used first. */
    const std::vector<Entry>& entries() const { return m_entries; }

private:
    std::optional<RangeResult> assemble(const QString& path, qint64 startSample, qint64 sampleCount,
                                        double sampleRate);
    void touch(std::size_t index);
    void evictOverflow();

    qint64 m_maxBytes;
    int m_maxEntries;
    std::vector<Entry> m_entries;
    qint64 m_totalBytes = 0;
};

} // namespace kolibra
