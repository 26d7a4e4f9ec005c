/*
 * Computes the tiles of the current view in plan order and drops the results of overtaken runs. A
 * changed run key replaces the Run and starts up to m_runners chains of runNext. Each chain takes
 * the next task, gets its frames through computeTile, publishes them and goes on until no task is
 * left. Progressive plans read a tile's audio first and ask early for the audio of the tiles that
 * follow; other plans use the samples held by the lanes. The chains share the Run, and
 * continuations check isCurrent before they change what is shown.
 */
#include "views/tiles/ProgressiveSpectrogram.h"

#include "audio/HostFailure.h"

#include <QLoggingCategory>
#include <algorithm>
#include <utility>

namespace kolibra {

Q_LOGGING_CATEGORY(lcSpectrogram, "kolibra.spectrogram")

struct ProgressiveSpectrogram::Run {
    quint64 number = 0;
    QString key;
    SpectrogramInputs inputs;
    SpectrogramPlan plan;
    // Index of the first task not yet handed out, shared by all runners of this run.
    std::size_t nextTask = 0;
    bool cancelled = false;
    // A failed run stays in m_run, so inputs with the same key do not start it again.
    bool failed = false;
};

// With no runner at all, startRun would never begin a tile, so there is at least one.
ProgressiveSpectrogram::ProgressiveSpectrogram(SpectrogramComputer compute, int runners, QObject* parent)
    : QObject(parent), m_tileCache(std::move(compute)), m_runners(std::max(1, runners)) {}

bool ProgressiveSpectrogram::hasFirstSpectrogramTile() const {
    return m_firstTileReady && m_firstTileKey == m_runKey;
}

bool ProgressiveSpectrogram::isCurrent(const Run& run) const {
    return m_run.get() == &run && run.number == m_runNumber && !run.cancelled && !run.failed;
}

void ProgressiveSpectrogram::setInputs(SpectrogramInputs inputs, AudioRangeReader readAudioRange) {
    const QString key = spectrogramRunKey(inputs);
    // Before the first run m_runKey is empty, so the key alone could not tell a first call from an
    // unchanged one.
    if (m_run && key == m_runKey) {
        return; // palette, threshold, contrast or band: the same tiles are drawn again
    }
    // Set before startRun, which copies it into the new run.
    m_runKey = key;
    startRun(std::move(inputs), std::move(readAudioRange));
}

void ProgressiveSpectrogram::startRun(SpectrogramInputs inputs, AudioRangeReader readAudioRange) {
    ++m_runNumber;
    if (m_run) {
        // Continuations of the old run still hold it and learn from this flag that they were
        // overtaken.
        m_run->cancelled = true;
    }
    auto run = std::make_shared<Run>();
    run->number = m_runNumber;
    run->key = m_runKey;
    // The plan must be made before the inputs are moved away on the next line.
    run->plan = planSpectrogramRun(inputs);
    run->inputs = std::move(inputs);
    m_run = run;
    m_firstTileReady = false;

    m_spectrograms.clear();
    if (run->plan.outcome != SpectrogramPlan::Outcome::NoLanes) {
        // One entry per lane, because publishTile indexes this list by the task's lane. Lanes
        // without tiles still carry the view.
        m_spectrograms.assign(run->inputs.lanes.size(),
                              {{}, run->inputs.viewStart, run->inputs.viewDuration});
    }
    // Listeners drop the old picture here. One that sets new inputs from its slot overtakes this
    // run, which is why the loop below asks isCurrent each time.
    emit spectrogramsChanged();
    if (run->plan.outcome != SpectrogramPlan::Outcome::Tiles) {
        return;
    }
    if (run->plan.progressive) {
        m_audioReader.setSource(std::move(readAudioRange), run->inputs.sampleRate);
    }
    // With 10 tasks and 4 runners, tasks 0 to 3 start here if none is ready at once, and the first
    // to finish goes on with task 4.
    for (int i = 0; i < m_runners && isCurrent(*run); ++i) {
        runNext(run);
    }
}

void ProgressiveSpectrogram::runNext(const std::shared_ptr<Run>& run) {
    // Tiles that are ready at once (cached) are published in this loop rather than by recursion.
    while (isCurrent(*run) && run->nextTask < run->plan.tasks.size()) {
        // The index moves on before any work starts, so no other runner can take the same task.
        const TileTask task = run->plan.tasks[run->nextTask++];
        QFuture<FramesPtr> tile = computeTile(*run, task);
        // Comes after computeTile so that this tile's own audio is requested before that of later
        // tiles.
        readAhead(*run);
        if (!tile.isFinished()) {
            // The continuation takes over this runner's chain, so the loop has to end here. Its
            // copy of the shared pointer keeps the Run alive while the tile is pending.
            whenSettled(
                tile, this,
                [this, run, task](const FramesPtr& frames) {
                    if (isCurrent(*run)) {
                        publishTile(*run, task, frames);
                        runNext(run);
                    }
                },
                [this, run](std::exception_ptr error) { fail(run, error); });
            return;
        }
        // takeResult rethrows a stored failure. After fail the run is no longer current, which
        // ends the loop.
        try {
            publishTile(*run, task, tile.takeResult());
        } catch (...) {
            fail(run, std::current_exception());
        }
    }
}

namespace {

/** The samples a progressive tile reads: its own range and one FFT length each side. */
std::pair<qint64, qint64> tileAudioRange(const SpectrogramInputs& inputs, qint64 sourceTotal,
                                         const TileTask& task) {
    // For fftSize 1024, span 8192 to 16384 and a total of 17000, the range begins at 7168 and is
    // cut off at 17000, so 9832 samples are read.
    const qint64 n = inputs.fftSize;
    const qint64 from = std::max<qint64>(0, task.span.startSample - n);
    const qint64 to = std::min(sourceTotal, task.span.endSample + n);
    return {from, to - from};
}

TileRequest describeTile(const SpectrogramInputs& in, double overlap, const TileTask& task) {
    const SpectrogramLane& lane = in.lanes[std::size_t(task.lane)];
    TileRequest request;
    request.channel = lane.channel;
    request.startSample = task.span.startSample;
    request.endSample = task.span.endSample;
    request.fftSize = in.fftSize;
    request.overlap = overlap;
    request.windowKind = in.windowKind;
    return request;
}

// readAhead and lookUpTile must build the same key, or contains would miss tiles that
// getSpectrogram has stored.
QString progressiveSourceKey(const SpectrogramInputs& in, int channel) {
    return QStringLiteral("%1:%2:%3").arg(in.audioSourceKey).arg(channel).arg(in.totalSamples);
}

} // namespace

QFuture<FramesPtr> ProgressiveSpectrogram::computeTile(const Run& run, const TileTask& task) {
    if (!run.plan.progressive) {
        return lookUpTile(run, task, nullptr);
    }
    const auto [from, count] = tileAudioRange(run.inputs, run.plan.sourceTotal, task);
    QFuture<RangeResult> audio =
        m_audioReader.readCachedSpectrogramAudioRange(run.inputs.audioSourceKey, from, count);
    if (audio.isFinished()) {
        // Failures of a ready read come back through the future returned below.
        try {
            const RangeResult range = audio.takeResult();
            return lookUpTile(run, task, &range);
        } catch (...) {
            return QtFuture::makeExceptionalFuture<FramesPtr>(std::current_exception());
        }
    }
    // Joins two waits, the read and then the computation, into the one future that runNext
    // watches.
    auto tile = std::make_shared<SharedOutcome<FramesPtr>>();
    QFuture<FramesPtr> answer = tile->waiter();
    // The run comes in as a plain reference. runNext has just checked that it is current, so m_run
    // is the owner to take the weak pointer from.
    const std::weak_ptr<Run> weakRun = m_run;
    whenSettled(
        audio, this,
        [this, weakRun, task, tile](const RangeResult& range) {
            const std::shared_ptr<Run> current = weakRun.lock();
            if (!current || !isCurrent(*current)) {
                // The outcome must still be settled for its waiter; publishTile would ignore null
                // frames.
                tile->succeed(nullptr); // overtaken: nothing more to compute
                return;
            }
            whenSettled(
                lookUpTile(*current, task, &range), this, [tile](const FramesPtr& f) { tile->succeed(f); },
                [tile](std::exception_ptr error) { tile->fail(error); });
        },
        [tile](std::exception_ptr error) { tile->fail(error); });
    return answer;
}

void ProgressiveSpectrogram::readAhead(const Run& run) {
    // The host reads one range at a time while the workers compute: asking now for the audio of the
    // tiles the runners take next lets those reads overlap the computations before them.
    if (!run.plan.progressive) {
        return;
    }
    // With 20 tasks, 4 runners and nextTask at 3, this covers tasks 3 to 6.
    const std::size_t end = std::min(run.plan.tasks.size(), run.nextTask + std::size_t(m_runners));
    for (std::size_t i = run.nextTask; i < end; ++i) {
        const TileTask& task = run.plan.tasks[i];
        TileRequest request = describeTile(run.inputs, run.plan.overlap, task);
        request.sourceKey = progressiveSourceKey(run.inputs, request.channel);
        // The lookup compares keys only, so the request needs no samples yet.
        if (!m_tileCache.contains(request)) {
            const auto [from, count] = tileAudioRange(run.inputs, run.plan.sourceTotal, task);
            // The read lands in the reader's cache; a failure shows when the tile itself asks again.
            m_audioReader.readCachedSpectrogramAudioRange(run.inputs.audioSourceKey, from, count);
        }
    }
}

// A null audio means the samples come from the lane itself rather than from a progressive read.
QFuture<FramesPtr> ProgressiveSpectrogram::lookUpTile(const Run& run, const TileTask& task,
                                                      const RangeResult* audio) {
    const SpectrogramInputs& in = run.inputs;
    const SpectrogramLane& lane = in.lanes[std::size_t(task.lane)];
    TileRequest request = describeTile(in, run.plan.overlap, task);
    if (audio) {
        // A negative channel becomes a huge unsigned value and is caught here too.
        if (std::size_t(lane.channel) >= audio->channels.size()) {
            return QtFuture::makeReadyFuture(
                FramesPtr()); // no samples for this channel: the tile stays missing
        }
        request.sourceKey = progressiveSourceKey(in, lane.channel);
        request.samples = audio->channels[std::size_t(lane.channel)];
        // The tile's range is absolute, so the request also says at which sample the read audio
        // begins.
        request.channelStartSample = audio->startSample;
    } else {
        request.audioIdentity = in.audioSourceKey.isEmpty() ? QStringLiteral("memory") : in.audioSourceKey;
        request.audioVersion = in.audioVersion;
        request.samples = lane.samples;
        request.channelStartSample = in.audioWindowStartSample;
    }
    return m_tileCache.getSpectrogram(request);
}

void ProgressiveSpectrogram::publishTile(const Run& run, const TileTask& task, const FramesPtr& frames) {
    if (!frames || !isCurrent(run)) {
        return;
    }
    m_firstTileReady = true;
    m_firstTileKey = run.key;
    std::vector<SpectrogramTile>& tiles = m_spectrograms[std::size_t(task.lane)].tiles;
    // A range is held once per lane. This comes before the search below because erasing would
    // invalidate its iterator.
    std::erase_if(tiles, [&](const SpectrogramTile& t) {
        return t.startSample == task.span.startSample && t.endSample == task.span.endSample;
    });
    // Tiles can finish out of order: with starts 0, 8192 and 24576 present, a tile at 16384 goes
    // before the last.
    const auto at =
        std::upper_bound(tiles.begin(), tiles.end(), task.span.startSample,
                         [](qint64 start, const SpectrogramTile& t) { return start < t.startSample; });
    tiles.insert(at, {task.span.startSample, task.span.endSample, frames});
    emit spectrogramsChanged();
}

// The first failure of a run is logged and empties the picture; later ones find the run no longer
// current and return.
void ProgressiveSpectrogram::fail(const std::shared_ptr<Run>& run, std::exception_ptr error) {
    if (!isCurrent(*run)) {
        return; // overtaken work is dropped silently
    }
    qCWarning(lcSpectrogram).noquote()
        << "Unable to compute the spectrogram." << failureText(error, QStringLiteral("unknown error"));
    // The failed run stops publishing: its other tiles would bring back a partial picture.
    run->failed = true;
    m_firstTileReady = false;
    m_spectrograms.clear();
    emit spectrogramsChanged();
}

} // namespace kolibra
