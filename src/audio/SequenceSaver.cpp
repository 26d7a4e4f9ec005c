#include "audio/SequenceSaver.h"

#include "audio/FutureSupport.h"
#include "audio/WavCodec.h"
#include "host/DialogProvider.h"
#include "host/ThreadHandOff.h"

#include <QLoggingCategory>
#include <QtConcurrent/QtConcurrentRun>
#include <atomic>
#include <cmath>

namespace kolibra {

namespace {

Q_LOGGING_CATEGORY(lcSaving, "kolibra.audio.saving")

/** What a writer job did: the frames it wrote. */
using WriteResult = Result<qint64>;

// The qualified call is needed: inside this namespace the one-argument overload hides the
// two-argument one.
QString failureText(const std::exception_ptr& error) {
    return kolibra::failureText(error, QStringLiteral("unknown failure"));
}

/** A stretch of the saved sequence: frames of one file, or samples read from the sequence. */
struct SaveStep {
    qint64 start = 0;
    qint64 count = 0;
    /** The file segment's file; empty for samples in memory. */
    QString path;
    qint64 fileStart = 0;
};

/** The steps that write [0, length) of `timeline`: one per file segment, the others read in runs. */
std::vector<SaveStep> saveSteps(const Timeline& timeline) {
    std::vector<SaveStep> steps;
    const auto read = [&steps](qint64 start, qint64 count) {
        if (!steps.empty() && steps.back().path.isEmpty()) {
            steps.back().count += count;
        } else {
            steps.push_back({start, count, QString(), 0});
        }
    };
    qint64 at = 0;
    for (const SegmentPtr& segment : timeline.segments) {
        const qint64 count = std::min(segment->length, timeline.length - at);
        if (count <= 0) {
            continue;
        }
        if (segment->kind == SegmentKind::File) {
            steps.push_back({at, count, segment->path, segment->startSample});
        } else {
            read(at, count);
        }
        at += count;
    }
    if (at < timeline.length) {
        read(at, timeline.length - at);
    }
    return steps;
}

} // namespace

struct SequenceSaver::Run {
    std::shared_ptr<QPromise<bool>> promise = startedPromise<bool>();
    /** Tells the writer's progress, posted to the UI thread, from that of a later save. */
    quint64 ticket = 0;
    FileEntryPtr file;
    TimelinePtr timeline;
    AudioRangeReader reader;
    QStringList readPaths;
    WrittenSequence written;
    QByteArray header;
    /** The metadata chunks that follow the samples. */
    QByteArray tail;
    std::vector<SaveStep> steps;
    /** Set when the saver goes: a file step stops between pieces. */
    std::atomic<bool> stopped = false;
    // Touched only by the writer thread, one job at a time.
    std::unique_ptr<SaveSink> sink;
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

SequenceSaver::~SequenceSaver() {
    if (m_run) {
        m_run->stopped = true;
    }
    m_writer.waitForDone();
}

std::optional<double> SequenceSaver::shownProgress() const {
    return m_run && m_progressShown ? std::optional<double>(m_progress) : std::nullopt;
}

QFuture<bool> SequenceSaver::save(bool saveAs) {
    const AudioDocumentState& doc = m_document.state();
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
        emit errorShown(QStringLiteral("error.saveWavTooLarge"), QString());
        fulfil(*run->promise, false);
        return done;
    }
    run->header = std::move(layout->head);
    run->tail = std::move(layout->tail);
    run->written.dataOffset = run->header.size();
    run->steps = saveSteps(timeline);
    run->ticket = ++m_tickets;
    m_run = run;

    const QString path = doc.activeFile->path;
    whenSettled(
        m_files.chooseSaveTarget(path.isEmpty() ? std::nullopt : std::optional<QString>(path), saveAs), this,
        [this, run](const Result<QString>& target) {
            if (!target.ok()) {
                if (target.error() == kDialogCancelled) {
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
    m_progressDelay.start();
    run->lastWrite =
        QtConcurrent::run(&m_writer, handedOff([files = &m_files, run = run.get()]() -> WriteResult {
            Result<std::unique_ptr<SaveSink>> sink = files->openSaveSink(run->written.path);
            if (!sink.ok()) {
                return Failure{sink.error()};
            }
            run->sink = std::move(sink).value();
            const Result<std::monostate> header =
                run->sink->write(std::span(run->header.constData(), std::size_t(run->header.size())));
            return header.ok() ? WriteResult(0) : WriteResult(Failure{header.error()});
        }));
    runStep(run, 0);
}

void SequenceSaver::runStep(const std::shared_ptr<Run>& run, std::size_t index) {
    if (index == run->steps.size()) {
        commit(run);
    } else if (run->steps[index].path.isEmpty()) {
        readChunk(run, index, run->steps[index].start);
    } else {
        copyFileStep(run, index);
    }
}

void SequenceSaver::copyFileStep(const std::shared_ptr<Run>& run, std::size_t index) {
    // The file's frames go straight from the file to the new one on the writer thread, a piece at a
    // time so that the progress moves; whatever the sink cannot write that way is read as usual.
    whenSettled(
        run->lastWrite, this,
        [this, run, index](const WriteResult& previous) {
            if (!previous.ok()) {
                fail(run, previous.error());
                return;
            }
            const SaveStep step = run->steps[index];
            run->lastWrite =
                QtConcurrent::run(&m_writer, handedOff([this, run = run.get(), step]() -> WriteResult {
                    const qint64 piece = framesPerRead(run->written.channelCount);
                    qint64 done = 0;
                    while (done < step.count && !run->stopped) {
                        const qint64 n = std::min(piece, step.count - done);
                        const Result<bool> written = run->sink->writeFileFrames(
                            step.path, step.fileStart + done, n, run->written.channelCount);
                        if (!written.ok()) {
                            return Failure{written.error()};
                        }
                        if (!written.value()) {
                            break;
                        }
                        done += n;
                        postHandedOff(this, [this, ticket = run->ticket, end = step.start + done] {
                            if (m_run && m_run->ticket == ticket) {
                                setProgress(double(end) / double(m_run->written.sampleCount));
                            }
                        });
                    }
                    return done;
                }));
            whenSettled(
                run->lastWrite, this,
                [this, run, index](const WriteResult& copied) {
                    // Settling took the result out of the shared future: what waits for the writer next
                    // waits on a settled copy.
                    run->lastWrite = QtFuture::makeReadyFuture(copied);
                    if (!copied.ok()) {
                        fail(run, copied.error());
                        return;
                    }
                    const SaveStep& whole = run->steps[index];
                    if (copied.value() < whole.count) {
                        readChunk(run, index, whole.start + copied.value());
                    } else {
                        runStep(run, index + 1);
                    }
                },
                [this, run](std::exception_ptr error) { fail(run, failureText(error)); });
        },
        [this, run](std::exception_ptr error) { fail(run, failureText(error)); });
}

void SequenceSaver::readChunk(const std::shared_ptr<Run>& run, std::size_t index, qint64 offset) {
    const SaveStep& step = run->steps[index];
    const qint64 stepEnd = step.start + step.count;
    if (offset >= stepEnd) {
        runStep(run, index + 1);
        return;
    }
    const qint64 count = std::min(framesPerRead(run->written.channelCount), stepEnd - offset);
    QFuture<RangeResult> chunk;
    try {
        chunk = run->reader(offset, count);
    } catch (...) {
        fail(run, failureText(std::current_exception()));
        return;
    }
    whenSettled(
        chunk, this,
        [this, run, index, end = offset + count](RangeResult read) {
            writeChunk(run, index, std::move(read), end);
        },
        [this, run](std::exception_ptr error) { fail(run, failureText(error)); });
}

void SequenceSaver::writeChunk(const std::shared_ptr<Run>& run, std::size_t index, RangeResult chunk,
                               qint64 end) {
    // The previous piece must be written before this one is handed over: memory holds two chunks at most.
    whenSettled(
        run->lastWrite, this,
        [this, run, index, chunk = std::move(chunk), end](const WriteResult& previous) mutable {
            if (!previous.ok()) {
                fail(run, previous.error());
                return;
            }
            setProgress(double(end - chunk.sampleCount) / double(run->written.sampleCount));
            run->lastWrite = QtConcurrent::run(
                &m_writer, handedOff([run = run.get(), chunk = std::move(chunk)]() -> WriteResult {
                    const auto frames = std::size_t(chunk.sampleCount);
                    const auto width = std::size_t(run->written.channelCount);
                    std::vector<std::span<const float>> channels(width);
                    for (std::size_t k = 0; k < width && k < chunk.channels.size(); ++k) {
                        channels[k] = chunk.channels[k].span();
                    }
                    run->encoded.resize(frames * width * 2);
                    encodePcm16Frames(channels, frames, run->encoded.data());
                    const Result<std::monostate> written = run->sink->write(run->encoded);
                    return written.ok() ? WriteResult(qint64(frames)) : WriteResult(Failure{written.error()});
                }));
            readChunk(run, index, end);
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
                        const Result<std::monostate> tail =
                            run->sink->write(std::span(run->tail.constData(), std::size_t(run->tail.size())));
                        if (!tail.ok()) {
                            run->sink.reset();
                            return Failure{tail.error()};
                        }
                    }
                    Result<ReplacedContent> result = run->sink->commit(run->readPaths);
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
    // The system's reason (a full disk, a refused folder) tells the user what to change.
    emit errorShown(QStringLiteral("error.saveWav"), reason);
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
