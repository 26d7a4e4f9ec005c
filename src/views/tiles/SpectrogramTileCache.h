#pragma once

#include "audio/FutureSupport.h"
#include "audio/SampleArray.h"
#include "views/spectral/SpectrogramFrames.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace kolibra {

class SpectralEngine;

using FramesPtr = std::shared_ptr<const SpectrogramFrames>;

/** Compute spectrogram segment: (channel, channelStartSample, startSample, endSample, fftSize, overlap,
 * window). */
using SpectrogramComputer = std::function<QFuture<SpectrogramFrames>(const SampleArray&, qint64, qint64,
                                                                     qint64, int, double, const QString&)>;

SpectrogramComputer spectrogramComputer(SpectralEngine& engine);

/** One tile to look up or compute. */
struct TileRequest {
    /** The progressive source key (audio source, channel, total); empty for the audio window. */
    QString sourceKey;
    /** Without a source key: the timeline id ("memory" without one) and the document's audio version. */
    QString audioIdentity;
    qint64 audioVersion = 0;
    int channel = 0;
    SampleArray samples;
    qint64 channelStartSample = 0;
    qint64 startSample = 0;
    qint64 endSample = 0;
    int fftSize = 512;
    double overlap = 0.0;
    QString windowKind;
};

/**
 * The 64 most recently used spectrogram tiles, finished or still computing; waiters of a tile in
 * progress share its one computation. Lives on the UI thread.
 */
class SpectrogramTileCache : public QObject {
    Q_OBJECT
public:
    static constexpr int maxEntries = 64;

    explicit SpectrogramTileCache(SpectrogramComputer compute, QObject* parent = nullptr);

    static QString tileKey(const TileRequest& request);

    /** The tile's frames from the cache, or from a computation shared with other waiters. */
    QFuture<FramesPtr> getSpectrogram(const TileRequest& request);
    /** Whether the tile is cached or computing, without touching its place in the order. */
    bool contains(const TileRequest& request) const;
    void clear();

    int size() const { return int(m_entries.size()); }
    /** Computations started since construction: every cache miss. */
    qint64 computationsStarted() const { return m_computationsStarted; }

private:
    struct Entry {
        QString key;
        FramesPtr frames;
        std::shared_ptr<SharedOutcome<FramesPtr>> computing;
    };

    SpectrogramComputer m_compute;
    std::vector<Entry> m_entries; // least recently used first
    qint64 m_computationsStarted = 0;
};

} // namespace kolibra
