/*
 * Answers requests for a span of samples from ranges decoded earlier. A request is first looked up
 * in a single entry that covers it, which yields views of that entry's storage; failing that, it
 * is stitched together from entries that overlap or touch, and a gap makes it a miss. The entry
 * vector doubles as the recency order: hits and repeated puts move entries to the back, and
 * eviction takes them from the front. The running byte total has to change with each insertion and
 * removal.
 */
#include "audio/SampleRangeCache.h"

#include <algorithm>

namespace kolibra {

namespace {

// The end is exclusive: 50 samples from 100 end at 150, which is itself outside the range.
qint64 entryEnd(const SampleRangeCache::Entry& entry) {
    return entry.range.startSample + entry.range.sampleCount;
}

bool contains(const SampleRangeCache::Entry& entry, const QString& path, qint64 start, qint64 count) {
    return entry.path == path && entry.range.startSample <= start && start + count <= entryEnd(entry);
}

} // namespace

// Limits are raised to at least 0 bytes and 1 entry, so even a cache built with zeros holds the
// latest range.
SampleRangeCache::SampleRangeCache(qint64 maxBytes, int maxEntries)
    : m_maxBytes(std::max<qint64>(0, maxBytes)), m_maxEntries(std::max(1, maxEntries)) {}

void SampleRangeCache::touch(std::size_t index) {
    // Erasing shifts every later entry down by one, so iterators and higher indices a caller still
    // holds no longer fit after this.
    Entry entry = std::move(m_entries[index]);
    m_entries.erase(m_entries.begin() + qsizetype(index));
    m_entries.push_back(std::move(entry));
}

std::optional<RangeResult> SampleRangeCache::get(const QString& path, qint64 startSample, qint64 sampleCount,
                                                 double sampleRate) {
    // Written as a negation so that a NaN rate is refused as well.
    if (sampleCount <= 0 || !(sampleRate > 0)) {
        return std::nullopt;
    }
    const auto found = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& entry) {
        return contains(entry, path, startSample, sampleCount);
    });
    if (found == m_entries.end()) {
        return assemble(path, startSample, sampleCount, sampleRate);
    }
    // This reorders the vector and invalidates `found`, which is why the entry is read from the
    // back afterwards.
    touch(std::size_t(found - m_entries.begin()));
    const RangeResult& source = m_entries.back().range;
    RangeResult answer;
    for (const SampleArray& channel : source.channels) {
        // Offsets are relative to the entry: a request at 120 in an entry starting at 100 begins
        // at 20.
        answer.channels.push_back(channel.mid(startSample - source.startSample, sampleCount));
    }
    answer.duration = double(sampleCount) / sampleRate;
    answer.sampleCount = sampleCount;
    answer.startSample = startSample;
    return answer;
}

std::optional<RangeResult> SampleRangeCache::assemble(const QString& path, qint64 startSample,
                                                      qint64 sampleCount, double sampleRate) {
    std::vector<std::size_t> ofPath;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].path == path) {
            ofPath.push_back(i);
        }
    }
    std::stable_sort(ofPath.begin(), ofPath.end(), [&](std::size_t a, std::size_t b) {
        return m_entries[a].range.startSample < m_entries[b].range.startSample;
    });

    struct Piece {
        std::size_t entry;
        qint64 from;
        qint64 to;
    };
    std::vector<Piece> pieces;
    const qint64 requestedEnd = startSample + sampleCount;
    // Each step takes the first entry covering `m` and jumps to its end. With entries [0, 100) and
    // [80, 200), a request for [50, 150) gives the pieces [50, 100) and [100, 150). The covering
    // entry ends after `m`, so the walk always advances.
    for (qint64 m = startSample; m < requestedEnd;) {
        const auto covering = std::find_if(ofPath.begin(), ofPath.end(), [&](std::size_t i) {
            return m_entries[i].range.startSample <= m && m < entryEnd(m_entries[i]);
        });
        if (covering == ofPath.end()) {
            return std::nullopt;
        }
        const qint64 to = std::min(requestedEnd, entryEnd(m_entries[*covering]));
        pieces.push_back({*covering, m, to});
        m = to;
    }

    // The first piece sets the channel count. A later entry with more channels gives only its
    // first ones; one with fewer makes the request a miss.
    const std::size_t channelCount = m_entries[pieces.front().entry].range.channels.size();
    if (channelCount == 0) {
        return std::nullopt;
    }
    std::vector<std::vector<float>> out(channelCount, std::vector<float>(std::size_t(sampleCount)));
    for (const Piece& piece : pieces) {
        const RangeResult& range = m_entries[piece.entry].range;
        if (range.channels.size() < channelCount) {
            return std::nullopt;
        }
        for (std::size_t c = 0; c < channelCount; ++c) {
            const SampleArray part =
                range.channels[c].mid(piece.from - range.startSample, piece.to - piece.from);
            std::copy(part.begin(), part.end(), out[c].begin() + (piece.from - startSample));
        }
    }

    std::vector<std::size_t> used;
    for (const Piece& piece : pieces) {
        used.push_back(piece.entry);
    }
    // Highest index first: touching 3 and then 1 is right, whereas touching 1 first would move the
    // old 3 down to 2.
    std::sort(used.begin(), used.end(), std::greater<>());
    used.erase(std::unique(used.begin(), used.end()), used.end());
    for (std::size_t index : used) {
        touch(index);
    }

    RangeResult answer;
    for (std::vector<float>& channel : out) {
        answer.channels.emplace_back(std::move(channel));
    }
    answer.duration = double(sampleCount) / sampleRate;
    answer.sampleCount = sampleCount;
    answer.startSample = startSample;
    return answer;
}

void SampleRangeCache::put(const QString& path, const RangeResult& range) {
    if (path.isEmpty() || range.channels.empty() || range.sampleCount <= 0) {
        return;
    }
    const auto found = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& entry) {
        return contains(entry, path, range.startSample, range.sampleCount);
    });
    // A range already covered is only marked as recent. One that overlaps partly is stored beside
    // the others.
    if (found != m_entries.end()) {
        touch(std::size_t(found - m_entries.begin()));
        return;
    }
    Entry entry{path, range, 0};
    for (const SampleArray& channel : range.channels) {
        entry.byteLength += channel.byteLength();
    }
    m_totalBytes += entry.byteLength;
    m_entries.push_back(std::move(entry));
    evictOverflow();
}

void SampleRangeCache::evictOverflow() {
    // The newest entry always stays, even when it alone is above the byte limit.
    while (m_entries.size() > 1 && (int(m_entries.size()) > m_maxEntries || m_totalBytes > m_maxBytes)) {
        // Read before the erase destroys the entry. With a limit of 100 bytes, entries of 60 and
        // 70 lose the older one and leave 70.
        m_totalBytes -= m_entries.front().byteLength;
        m_entries.erase(m_entries.begin());
    }
}

void SampleRangeCache::clear() {
    m_entries.clear();
    m_totalBytes = 0;
}

} // namespace kolibra
