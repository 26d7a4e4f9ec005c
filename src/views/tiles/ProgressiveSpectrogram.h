#pragma once

#include "audio/TimelineReading.h"
#include "views/tiles/SpectrogramAudioReader.h"
#include "views/tiles/SpectrogramTileCache.h"
#include "views/tiles/SpectrogramTiling.h"

#include <QObject>
#include <memory>
#include <vector>

namespace kolibra {

/** A finished tile: absolute sample range [startSample, endSample) and its frames. */
struct SpectrogramTile {
    qint64 startSample = 0;
    qint64 endSample = 0;
    FramesPtr spectrogram;
};

/** The finished tiles of one lane, with the view its run was started for. */
struct LaneSpectrogram {
    std::vector<SpectrogramTile> tiles; // sorted by startSample
    double viewStart = 0.0;
    double viewDuration = 0.0;
};

/**
 * Keeps the spectrogram of the current view computed: every change of its inputs starts a run that
 * lays a grid of fixed tiles over the view, computes them left to right with as many tasks at once as
 * the engine has workers, and publishes each tile as it completes. Only the newest run publishes.
 */
class ProgressiveSpectrogram : public QObject {
    Q_OBJECT
public:
    ProgressiveSpectrogram(SpectrogramComputer compute, int runners, QObject* parent = nullptr);

    /** Starts a new run when the run key changed; `readAudioRange` is the progressive source. */
    void setInputs(SpectrogramInputs inputs, AudioRangeReader readAudioRange);

    const std::vector<LaneSpectrogram>& spectrograms() const { return m_spectrograms; }
    bool hasFirstSpectrogramTile() const;
    quint64 runNumber() const { return m_runNumber; }

    /** Called whenever an edit, a replacement of the channels or an undo installs new samples. */
    void clearTileCache() { m_tileCache.clear(); }
    const SpectrogramTileCache& tileCache() const { return m_tileCache; }
    const SpectrogramAudioReader& audioReader() const { return m_audioReader; }

signals:
    void spectrogramsChanged();

private:
    struct Run;

    void startRun(SpectrogramInputs inputs, AudioRangeReader readAudioRange);
    void runNext(const std::shared_ptr<Run>& run);
    QFuture<FramesPtr> computeTile(const Run& run, const TileTask& task);
    void readAhead(const Run& run);
    QFuture<FramesPtr> lookUpTile(const Run& run, const TileTask& task, const RangeResult* audio);
    void publishTile(const Run& run, const TileTask& task, const FramesPtr& frames);
    void fail(const std::shared_ptr<Run>& run, std::exception_ptr error);
    bool isCurrent(const Run& run) const;

    SpectrogramTileCache m_tileCache;
    SpectrogramAudioReader m_audioReader;
    int m_runners;
    quint64 m_runNumber = 0;
    std::shared_ptr<Run> m_run;
    QString m_runKey;
    bool m_firstTileReady = false;
    QString m_firstTileKey;
    std::vector<LaneSpectrogram> m_spectrograms;
};

} // namespace kolibra
