#include "views/tiles/SpectrogramTileCache.h"

#include "views/spectral/SpectralEngine.h"

#include <QLocale>
#include <QStringList>
#include <algorithm>

namespace kolibra {

SpectrogramComputer spectrogramComputer(SpectralEngine& engine) {
    return [&engine](const SampleArray& channel, qint64 channelStartSample, qint64 startSample,
                     qint64 endSample, int fftSize, double overlap, const QString& windowKind) {
        return engine.computeSpectrogramSegment(channel, channelStartSample, startSample, endSample, fftSize,
                                                overlap, windowKind);
    };
}

SpectrogramTileCache::SpectrogramTileCache(SpectrogramComputer compute, QObject* parent)
    : QObject(parent), m_compute(std::move(compute)) {}

QString SpectrogramTileCache::tileKey(const TileRequest& r) {
    // The audio window's tiles carry the timeline id besides the audio version: the version starts
    // again at 0 when a sequence is closed, the id never repeats.
    // A progressive tile's audio follows from its source and its own range, so its key leaves out
    // where the read began: a tile can be looked up before its audio has been read.
    const bool progressive = !r.sourceKey.isEmpty();
    const QString source =
        progressive ? r.sourceKey : QStringLiteral("%1@%2").arg(r.audioIdentity).arg(r.audioVersion);
    return QStringList{source,
                       QString::number(r.channel),
                       progressive ? QString() : QString::number(r.channelStartSample),
                       progressive ? QString() : QString::number(r.samples.size()),
                       QString::number(r.startSample),
                       QString::number(r.endSample),
                       QString::number(r.fftSize),
                       QString::number(r.overlap, 'g', QLocale::FloatingPointShortest),
                       r.windowKind}
        .join(u':');
}

bool SpectrogramTileCache::contains(const TileRequest& request) const {
    const QString key = tileKey(request);
    return std::any_of(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.key == key; });
}

QFuture<FramesPtr> SpectrogramTileCache::getSpectrogram(const TileRequest& request) {
    const QString key = tileKey(request);
    const auto found =
        std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.key == key; });
    if (found != m_entries.end()) {
        Entry entry = std::move(*found);
        m_entries.erase(found);
        m_entries.push_back(std::move(entry));
        const Entry& recent = m_entries.back();
        return recent.frames ? QtFuture::makeReadyFuture(recent.frames) : recent.computing->waiter();
    }

    auto computing = std::make_shared<SharedOutcome<FramesPtr>>();
    QFuture<FramesPtr> answer = computing->waiter();
    m_entries.push_back({key, nullptr, computing});
    if (int(m_entries.size()) > maxEntries) {
        // A dropped computation still completes for its waiters.
        m_entries.erase(m_entries.begin());
    }
    ++m_computationsStarted;

    // Only the entry made for this computation is updated: it may have been dropped and made again.
    const auto entryOf = [this, key, computing] {
        return std::find_if(m_entries.begin(), m_entries.end(),
                            [&](const Entry& e) { return e.key == key && e.computing == computing; });
    };
    QFuture<SpectrogramFrames> computation;
    try {
        computation = m_compute(request.samples, request.channelStartSample, request.startSample,
                                request.endSample, request.fftSize, request.overlap, request.windowKind);
    } catch (...) {
        if (const auto entry = entryOf(); entry != m_entries.end()) {
            m_entries.erase(entry);
        }
        computing->fail(std::current_exception());
        return answer;
    }
    whenSettled(
        computation, this,
        [entryOf, computing, this](SpectrogramFrames frames) {
            auto shared = std::make_shared<const SpectrogramFrames>(std::move(frames));
            if (const auto entry = entryOf(); entry != m_entries.end()) {
                entry->frames = shared;
                entry->computing.reset();
            }
            computing->succeed(shared);
        },
        [entryOf, computing, this](std::exception_ptr error) {
            if (const auto entry = entryOf(); entry != m_entries.end()) {
                m_entries.erase(entry);
            }
            computing->fail(error);
        });
    return answer;
}

void SpectrogramTileCache::clear() {
    m_entries.clear();
}

} // namespace kolibra
