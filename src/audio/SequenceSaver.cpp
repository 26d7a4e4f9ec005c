/*
 * Saves the document's audio as a chain of steps: save() lays out the header and asks for a
 * target, start() opens the sink, readChunk() and writeChunk() alternate until the samples run
 * out, and commit() adds the tail and completes the file. Decisions are taken in whenSettled
 * continuations on the UI thread, while opening, encoding and writing are jobs on m_writer. The
 * steps share one Run, and m_run marks the current one. A run that got as far as m_run ends in
 * finish(), directly or through fail(), which clears m_run and settles the future that save()
 * returned.
 */
#include "audio/SequenceSaver.h"

#include "audio/FutureSupport.h"
#include "audio/WavCodec.h"
#include "host/DialogProvider.h"
#include "host/ThreadHandOff.h"

#include <QLoggingCategory>
#include <QtConcurrent/QtConcurrentRun>
#include <cmath>

namespace kolibra {

namespace {

Q_LOGGING_CATEGORY(lcSaving, "kolibra.audio.saving")

using WriteResult = Result<std::monostate>;

// The qualified call is needed: inside this namespace the one-argument overload hides the
// two-argument one.
QString failureText(const std::exception_ptr& error) {
    return kolibra::failureText(error, QStringLiteral("unknown failure"));
}

} // namespace

// Everything one save carries from step to step. The UI thread fills in the layout and target path
// before the first job is queued, so the writer can read them without a lock.
struct SequenceSaver::Run {
    std::shared_ptr<QPromise<bool>> promise = startedPromise<bool>();
    FileEntryPtr file;
    TimelinePtr timeline;
    AudioRangeReader reader;
    QStringList readPaths;
    WrittenSequence written;
    QByteArray header;
    /** The metadata chunks that follow the samples. */
    QByteArray tail;
    // Touched only by the writer thread, one job at a time.
    std::unique_ptr<SaveSink> sink;
    // Reused for each chunk, so a chunk no larger than an earlier one needs no new allocation.
    std::vector<char> encoded;
    /** The last job given to the writer; each is awaited before the next, so at most one chunk waits. */
    QFuture<WriteResult> lastWrite;
};

// The writer's jobs use the run without owning it: the UI thread holds it until the writer is done with
// it (each job is awaited here), so the run and its promise, which the UI thread's futures read, are
// always released there.

SequenceSaver::SequenceSaver(AudioDocument& document, AudioFileAccess& files, QObject* parent)
    : QObject(parent), m_document(document), m_files(files) {
    m_writer.setMaxThreadCount(1);
    m_writer.setObjectName(QStringLiteral("kolibra-save"));
    m_progressDelay.setSingleShot(true);
    m_progressDelay.setInterval(progressDelayMs);
    connect(&m_progressDelay, &QTimer::timeout, this, [this] {
        m_progressShown = true;
        emit progressChanged();
    });
}

// Queued jobs hold plain pointers to the run, so they must end before the members, m_run among
// them, are destroyed.
SequenceSaver::~SequenceSaver() {
    m_writer.waitForDone();
}

std::optional<double> SequenceSaver::shownProgress() const {
    return m_run && m_progressShown ? std::optional<double>(m_progress) : std::nullopt;
}

QFuture<bool> SequenceSaver::save(bool saveAs) {
    const AudioDocumentState& doc = m_document.state();
    // m_run is already set while the target dialog is open, so a second save during that time is
    // turned away too.
    if (m_run || !doc.activeFile || (doc.channels.empty() && !doc.timeline)) {
        return QtFuture::makeReadyFuture(false);
    }
    auto run = std::make_shared<Run>();
    run->file = doc.activeFile;
    if (doc.timeline) {
        run->timeline = doc.timeline;
        run->reader = m_document.readAudioRange();
        run->written.timelineId = doc.timeline->id;
    } else {
        run->timeline = timelineFromChannels(doc.channels, doc.sampleRate);
        run->reader = makeAudioRangeReader(run->timeline, nullptr);
    }
    const Timeline& timeline = *run->timeline;
    run->written.sampleRate = timeline.sampleRate;
    run->written.channelCount = std::max(1, timeline.channelCount);
    run->written.sampleCount = timeline.length;
    run->readPaths = readFilePaths(doc);
    // The header takes a whole-number rate: 44100.4 becomes 44100, and a NaN or infinite rate
    // becomes 0. The clamp below keeps the conversion to 32 bits defined for negative or huge
    // values.
    const double rate = std::isfinite(timeline.sampleRate) ? std::round(timeline.sampleRate) : 0.0;
    const auto frames = std::uint64_t(timeline.length);
    // The recorder's metadata goes with the samples it describes, its GUANO length made the saved one's.
    const std::vector<WavChunk> chunks =
        doc.recording ? chunksToSave(*doc.recording, frames, rate) : std::vector<WavChunk>();
    Result<WavPcm16Layout> layout =
        wavPcm16Layout(frames, std::uint64_t(run->written.channelCount),
                       std::uint32_t(std::clamp(rate, 0.0, 4294967295.0)), chunks);
    QFuture<bool> done = run->promise->future();
    // No header can describe the file: refuse before anything is asked or written.
    if (!layout.ok()) {
        qCWarning(lcSaving) << "Unable to save the WAV file." << layout.error();
        emit errorShown(QStringLiteral("error.saveWavTooLarge"));
        // Settled directly, because m_run is not this run yet and finish() would return without
        // touching the promise.
        fulfil(*run->promise, false);
        return done;
    }
    run->header = std::move(layout->head);
    run->tail = std::move(layout->tail);
    run->written.dataOffset = run->header.size();
    m_run = run;

    const QString path = doc.activeFile->path;
    whenSettled(
        m_files.chooseSaveTarget(path.isEmpty() ? std::nullopt : std::optional<QString>(path), saveAs), this,
        [this, run](const Result<QString>& target) {
            if (!target.ok()) {
                if (target.error() == kDialogCancelled) {
                    // A cancelled dialog goes straight to finish(), which settles false without
                    // the error notice that fail() would emit.
                    finish(run, nullptr);
                } else {
                    fail(run, target.error());
                }
                return;
            }
            run->written.path = target.value();
            start(run);
        },
        [this, run](std::exception_ptr error) { fail(run, failureText(error)); });
    return done;
}

void SequenceSaver::start(const std::shared_ptr<Run>& run) {
    setProgress(0.0);
    // Started only now, so time spent in the dialog does not count towards the delay.
    m_progressDelay.start();
    // Opening the sink and writing the header count as the first write. If either fails, the first
    // writeChunk(), or commit() for an empty sequence, finds the failure in lastWrite and stops
    // before using the sink.
    run->lastWrite =
        QtConcurrent::run(&m_writer, handedOff([files = &m_files, run = run.get()]() -> WriteResult {
            Result<std::unique_ptr<SaveSink>> sink = files->openSaveSink(run->written.path);
            if (!sink.ok()) {
                return Failure{sink.error()};
            }
            run->sink = std::move(sink).value();
            return run->sink->write(std::span(run->header.constData(), std::size_t(run->header.size())));
        }));
    readChunk(run, 0);
}

// Reads the frames from `offset` on, or moves to commit() when none are left. With 1000 frames and
// 400 per read, the reads start at 0, 400 and 800, the last taking 200. An empty sequence commits
// at once, with no samples between header and tail.
void SequenceSaver::readChunk(const std::shared_ptr<Run>& run, qint64 offset) {
    const qint64 total = run->written.sampleCount;
    if (offset >= total) {
        commit(run);
        return;
    }
    const qint64 count = std::min(framesPerRead(run->written.channelCount), total - offset);
    QFuture<RangeResult> chunk;
    // The reader can throw before it returns a future; without the catch the run would stay in
    // m_run and block later saves.
    try {
        chunk = run->reader(offset, count);
    } catch (...) {
        fail(run, failureText(std::current_exception()));
        return;
    }
    whenSettled(
        chunk, this,
        [this, run, end = offset + count](RangeResult read) { writeChunk(run, std::move(read), end); },
        [this, run](std::exception_ptr error) { fail(run, failureText(error)); });
}

void SequenceSaver::writeChunk(const std::shared_ptr<Run>& run, RangeResult chunk, qint64 end) {
    // The previous piece must be written before this one is handed over: memory holds two chunks at most.
    whenSettled(
        run->lastWrite, this,
        [this, run, chunk = std::move(chunk), end](const WriteResult& previous) mutable {
            if (!previous.ok()) {
                fail(run, previous.error());
                return;
            }
            // Counts only what is already written, not the chunk about to be queued: for the chunk
            // ending at 800 of 1000 with 400 frames, this gives 0.4. The divisor is above zero,
            // since an empty sequence does not get here.
            setProgress(double(end - chunk.sampleCount) / double(run->written.sampleCount));
            run->lastWrite = QtConcurrent::run(
                &m_writer, handedOff([run = run.get(), chunk = std::move(chunk)]() -> WriteResult {
                    const auto frames = std::size_t(chunk.sampleCount);
                    const auto width = std::size_t(run->written.channelCount);
                    std::vector<std::span<const float>> channels(width);
                    // If the chunk has fewer channels than the header promises, the remaining
                    // spans stay empty.
                    for (std::size_t k = 0; k < width && k < chunk.channels.size(); ++k) {
                        channels[k] = chunk.channels[k].span();
                    }
                    // Two bytes per sample: 400 frames of 2 channels take 1600 bytes.
                    run->encoded.resize(frames * width * 2);
                    encodePcm16Frames(channels, frames, run->encoded.data());
                    return run->sink->write(run->encoded);
                }));
            // The next read starts while the writer is still busy with this chunk; its
            // writeChunk() will wait for the lastWrite set above.
            readChunk(run, end);
        },
        [this, run](std::exception_ptr error) { fail(run, failureText(error)); });
}

void SequenceSaver::commit(const std::shared_ptr<Run>& run) {
    whenSettled(
        run->lastWrite, this,
        [this, run](const WriteResult& previous) {
            if (!previous.ok()) {
                fail(run, previous.error());
                return;
            }
            setProgress(1.0);
            QFuture<Result<ReplacedContent>> committed =
                QtConcurrent::run(&m_writer, handedOff([run = run.get()]() -> Result<ReplacedContent> {
                    if (!run->tail.isEmpty()) {
                        const WriteResult tail =
                            run->sink->write(std::span(run->tail.constData(), std::size_t(run->tail.size())));
                        if (!tail.ok()) {
                            run->sink.reset();
                            return Failure{tail.error()};
                        }
                    }
                    Result<ReplacedContent> result = run->sink->commit(run->readPaths);
                    // The sink is released here on the writer thread, before the UI thread learns
                    // the result.
                    run->sink.reset();
                    return result;
                }));
            whenSettled(
                committed, this,
                [this, run](const Result<ReplacedContent>& replaced) {
                    if (!replaced.ok()) {
                        fail(run, replaced.error());
                        return;
                    }
                    run->written.replaced = replaced.value();
                    finish(run, &run->written);
                },
                [this, run](std::exception_ptr error) { fail(run, failureText(error)); });
        },
        [this, run](std::exception_ptr error) { fail(run, failureText(error)); });
}

// Ends the run; a null `written` means nothing was saved. `written` may point into the run, which
// the caller's own pointer keeps alive after m_run lets go. State is cleared before
// progressChanged so that listeners see no save running, and the document is updated before the
// promise settles so that whoever awaits it sees the saved state.
void SequenceSaver::finish(const std::shared_ptr<Run>& run, const WrittenSequence* written) {
    if (m_run != run) {
        return;
    }
    m_run.reset();
    m_progressDelay.stop();
    m_progressShown = false;
    emit progressChanged();
    // A sequence opened while the file was written is another document: it keeps its own state.
    if (written && m_document.state().activeFile == run->file) {
        const SavedDocument saved = documentAfterSave(m_document.state(), *written);
        m_document.setActiveFile(saved.activeFile);
        m_document.setWavMetadata(saved.metadata);
        if (saved.timeline != m_document.state().timeline) {
            m_document.setTimeline(saved.timeline);
        }
        m_document.setUndoHistory(saved.undoHistory);
        m_document.setIsDirty(saved.isDirty);
    }
    fulfil(*run->promise, written != nullptr);
}

void SequenceSaver::fail(const std::shared_ptr<Run>& run, const QString& reason) {
    // Only the first failure of a run is reported; later ones find m_run changed and do nothing.
    if (m_run != run) {
        return;
    }
    qCWarning(lcSaving) << "Unable to save the WAV file." << reason;
    // Dropped by the writer once it is done with the piece it may still be writing: the target keeps its
    // content. The job owns only the sink, so the run is still released on this thread.
    const auto dropSink = [this, run](auto&&...) {
        std::shared_ptr<SaveSink> sink = std::move(run->sink);
        m_writer.start(handedOff([sink = std::move(sink)]() mutable { sink.reset(); }));
    };
    whenSettled(run->lastWrite, this, dropSink, dropSink);
    emit errorShown(QStringLiteral("error.saveWav"));
    // Does not wait for the sink to be dropped, so the caller gets its answer at once.
    finish(run, nullptr);
}

void SequenceSaver::setProgress(double progress) {
    // Stored even while hidden, so the delay timer shows the latest value when it fires.
    m_progress = progress;
    if (m_progressShown) {
        emit progressChanged();
    }
}

} // namespace kolibra
