/*
 * Opens a WAV file in asynchronous stages and hands the results to a load target. The usual path
 * reads the header, then the metadata chunks, installs a sequence that reads from the file, shows
 * a preview and, if the plan allows, loads all the samples. A failed header or preview read falls
 * back to decoding the whole file in memory, and some failures end in an offer to repair the file.
 * Each opening takes a new ticket, and replies check that it is still current before they act, so
 * a superseded opening changes nothing. The stage that ends an opening clears the loading flag.
 */
#include "audio/SequenceLoader.h"

#include "audio/FutureSupport.h"
#include "audio/OpeningRules.h"
#include "audio/TimelineReading.h"
#include "audio/WavCodec.h"
#include "host/PathRules.h"
#include "host/ThreadHandOff.h"
#include "host/WavMemorySource.h"

#include <QLoggingCategory>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

namespace kolibra {

namespace {

Q_LOGGING_CATEGORY(lcOpening, "kolibra.audio.opening")

QString failureText(const std::exception_ptr& error) {
    // The qualified name reaches the two-argument function of the enclosing namespace, which this
    // one would otherwise hide.
    return kolibra::failureText(error, QStringLiteral("unknown failure"));
}

/** A file decoded whole by the reader of this side, with its metadata chunks. */
struct DecodedFile {
    DecodedWav wav;
    WavChunkList chunks;
};

// Samples and chunks are read from the same bytes, and failing at either fails the file. The span
// only borrows from `data`, which has to outlive both readers.
Result<DecodedFile> decodeFileBytes(const QByteArray& data) {
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(data.constData()), std::size_t(data.size()));
    Result<DecodedWav> wav = decodeWav(bytes);
    if (!wav.ok()) {
        return Failure{wav.error()};
    }
    WavMemorySource source(bytes);
    Result<WavChunkList> chunks = readWavChunks(source);
    if (!chunks.ok()) {
        return Failure{chunks.error()};
    }
    return DecodedFile{std::move(wav).value(), std::move(chunks).value()};
}

} // namespace

// The state of one attempt to open a file. The callbacks of its stages share it by pointer, so it
// lives until the last of them is gone.
struct SequenceLoader::Opening {
    quint64 ticket = 0;
    QString path;
    QString name;
    // Taken once at the start, so a setting changed while the file loads does not affect this
    // opening.
    OpenSettings settings;
    // Empty until the header has been read and its channel count accepted. The fallback uses this
    // to tell whether it can judge the size from the header.
    std::optional<WavMetadata> metadata;
    OpeningPlan plan;
    // The id of the timeline installed from the header; the complete load compares it with the
    // current one to notice an edit.
    QString timelineId;
};

SequenceLoader::SequenceLoader(AudioFileAccess& files, LoadTarget& target, QObject* parent)
    : QObject(parent), m_files(files), m_target(target) {}

void SequenceLoader::setLoading(bool loading) {
    // Signals only a real change, so opening a second file while the first still loads does not
    // announce loading twice.
    if (m_loading != loading) {
        m_loading = loading;
        emit loadingChanged(loading);
    }
}

void SequenceLoader::chooseFile() {
    m_target.showError({});
    whenSettled(
        m_files.selectAudioFile(), this,
        [this](const Result<std::optional<QString>>& chosen) {
            // A failed selection is only logged, and an answer without a path leaves the open
            // document alone.
            if (!chosen.ok()) {
                qCWarning(lcOpening) << "Unable to select a WAV file:" << chosen.error();
            } else if (chosen.value()) {
                // Sent here and for drops, before any state changes; `openFile` does not send it,
                // so a direct caller gets no such signal.
                emit openingStarted(*chosen.value());
                openFile(*chosen.value());
            }
        },
        [](std::exception_ptr) {});
}

bool SequenceLoader::openDroppedPaths(const QStringList& paths) {
    const std::optional<QString> path = firstWavPath(paths);
    // Without a WAV path among those dropped, no ticket is taken and an opening in progress
    // continues.
    if (!path) {
        m_target.showError(QStringLiteral("error.dropWav"));
        return false;
    }
    emit openingStarted(*path);
    openFile(*path);
    return true;
}

void SequenceLoader::openFile(const QString& path, const QString& name) {
    auto opening = std::make_shared<Opening>();
    // Taking the ticket first makes replies still due for an earlier opening stale: they can
    // neither install their file nor clear the loading flag that now belongs to this one.
    opening->ticket = ++m_ticket;
    opening->path = path;
    opening->name = name.isEmpty() ? fileNameOfPath(path) : name;
    opening->settings = m_target.openSettings();

    setLoading(true);
    m_target.showError({});
    m_target.pausePlayback();

    whenSettled(
        m_files.readWavMetadata(path), this,
        [this, opening](const Result<WavMetadata>& answer) {
            if (!isCurrent(opening->ticket)) {
                return;
            }
            if (!answer.ok()) {
                // Not yet a failure: the whole-file decoder may still manage a file whose header
                // the host could not read.
                fallBack(opening, answer.error());
                return;
            }
            const WavMetadata& metadata = answer.value();
            // Refused outright, since the whole-file path applies the same channel check and would
            // only repeat the answer.
            if (const std::optional<QString> refusal = channelCountRefusal(metadata.channels)) {
                failOpening(*opening, *refusal);
                return;
            }
            opening->metadata = metadata;
            opening->plan = planOpening(metadata, opening->settings.defaultDurationMs);
            // The chunks come before the installation because the recording details and any
            // declared time expansion are part of the sequence installed.
            readChunks(opening);
        },
        [this, opening](std::exception_ptr error) {
            if (isCurrent(opening->ticket)) {
                fallBack(opening, failureText(error));
            }
        });
}

void SequenceLoader::readChunks(const std::shared_ptr<Opening>& opening) {
    whenSettled(
        m_files.readWavChunks(opening->path), this,
        [this, opening](const Result<WavChunkList>& chunks) {
            if (!isCurrent(opening->ticket)) {
                return;
            }
            // Opening without them would let a save drop what the recorder wrote.
            if (!chunks.ok()) {
                failOpening(*opening, chunks.error());
                return;
            }
            install(opening, recordingMetadataFrom(chunks.value(), *opening->metadata));
        },
        [this, opening](std::exception_ptr error) { failOpening(*opening, failureText(error)); });
}

void SequenceLoader::install(const std::shared_ptr<Opening>& opening, RecordingMetadataPtr recording) {
    const WavMetadata& metadata = *opening->metadata;
    SequenceStart sequence;
    sequence.name = opening->name;
    sequence.path = opening->path;
    // This timeline refers to the file by path and holds no samples, so the sequence can be
    // installed before any have been read.
    sequence.timeline = timelineFromMetadata(opening->path, metadata);
    sequence.metadata = metadata;
    sequence.recording = recording;
    sequence.sampleRate = metadata.sampleRate;
    sequence.duration = metadata.duration;
    sequence.timeExpansionFactor = detectedTimeExpansionFactor(
        metadata.sampleRate, opening->settings.autoDetectTimeExpansion, opening->settings.timeExpansionFactor,
        declaredTimeExpansion(recording.get()));
    sequence.viewDuration = opening->plan.initialViewDuration;
    // Noted before the handover, so that any later edit shows up as a different id.
    opening->timelineId = sequence.timeline->id;
    // Playback starts out with no channels; samples reach it only from a preview that covers the
    // file or from the complete load.
    m_target.installAudioPlayback({}, metadata.sampleRate);
    m_target.installSequence(sequence);
    emit opened(opening->path);
    readPreview(opening);
}

void SequenceLoader::readPreview(const std::shared_ptr<Opening>& opening) {
    // With nothing to preview, the complete load is the next step.
    if (opening->plan.previewSampleCount <= 0) {
        scheduleCompleteLoad(opening);
        return;
    }
    whenSettled(
        m_files.readFileRange(opening->path, 0, opening->plan.previewSampleCount), this,
        [this, opening](const RangeResult& preview) {
            if (!isCurrent(opening->ticket)) {
                return;
            }
            const WavMetadata& header = *opening->metadata;
            m_target.setAudioWindow(preview.channels, preview.startSample);
            // A preview of 48,000 samples for a header that counts 48,000 is already the whole
            // file, so a second read is skipped. A header count of 0 must not pass as covered,
            // although any preview would reach it.
            if (header.sampleCount > 0 && preview.sampleCount >= qint64(header.sampleCount)) {
                m_target.installAudioPlayback(preview.channels, header.sampleRate);
                setLoading(false);
                return;
            }
            scheduleCompleteLoad(opening);
        },
        [this, opening](std::exception_ptr error) {
            if (isCurrent(opening->ticket)) {
                // The sequence is already installed here. If the whole file can be decoded, that
                // result replaces it.
                fallBack(opening, failureText(error));
            }
        });
}

void SequenceLoader::scheduleCompleteLoad(const std::shared_ptr<Opening>& opening) {
    if (!opening->plan.completeLoadEligible) {
        // A long file stays a partial preview; the audio window loader brings the rest in parts.
        setLoading(false);
        return;
    }
    // A zero timer lets the event loop handle pending work, such as showing the preview, before
    // the long read begins. Another file may be opened in between, hence the new ticket check.
    QTimer::singleShot(0, this, [this, opening] {
        if (!isCurrent(opening->ticket)) {
            return;
        }
        const WavMetadata& metadata = *opening->metadata;
        // The reader takes a copy of the path but only a pointer to the file access, which has to
        // outlive the reads.
        AudioRangeReader reader = [files = &m_files, path = opening->path](qint64 start, qint64 count) {
            return files->readFileRange(path, start, count);
        };
        whenSettled(
            readInChunks(std::move(reader), qint64(metadata.sampleCount), metadata.sampleRate, this, 0,
                         framesPerRead(metadata.channels)),
            this,
            [this, opening](const RangeResult& all) {
                if (!isCurrent(opening->ticket)) {
                    return;
                }
                // An edit made while the file was read has a timeline of its own: keep it.
                if (m_target.currentTimelineId() == opening->timelineId) {
                    m_target.installAudioPlayback(all.channels, opening->metadata->sampleRate);
                    m_target.completeSequence(all.channels, *opening->metadata);
                }
                setLoading(false);
            },
            [this, opening](std::exception_ptr error) {
                if (!isCurrent(opening->ticket)) {
                    return;
                }
                // Unlike a failed preview, this leaves the installed sequence and its preview in
                // place and only reports the error.
                qCWarning(lcOpening).noquote() << "Unable to load the complete WAV."
                                               << path::textNamingPath(opening->path, failureText(error));
                m_target.showError(QStringLiteral("error.loadCompleteWav"));
                setLoading(false);
            });
    });
}

void SequenceLoader::fallBack(const std::shared_ptr<Opening>& opening, const QString& reason) {
    // The whole-file reader applies the host's header rules, and decoding a file that does not fit
    // in memory (a truncated recording of hours) must not be tried.
    if (isWavFormatRefusal(reason)) {
        failOpening(*opening, reason);
        return;
    }
    // With a header the size is judged from its figures; without one the host is asked for the
    // file's size further down.
    if (opening->metadata) {
        const WavMetadata& metadata = *opening->metadata;
        // Decoded samples take 4 bytes each, so they can exceed the limit when the file does not:
        // 100 million stereo frames of 16 bits are 400 MB on disk and 800 MB as floats. Doubles
        // keep an absurd header count from wrapping the product.
        const double floatBytes = double(metadata.sampleCount) * double(metadata.channels) * 4.0;
        if (metadata.dataSize > std::uint64_t(completeLoadByteLimit) ||
            floatBytes > double(completeLoadByteLimit)) {
            failOpening(*opening, reason);
        } else {
            decodeWholeFile(opening);
        }
        return;
    }
    whenSettled(
        m_files.fileSize(opening->path), this,
        [this, opening, reason](const Result<std::uint64_t>& size) {
            if (!isCurrent(opening->ticket)) {
                return;
            }
            if (size.ok() && size.value() <= std::uint64_t(completeLoadByteLimit)) {
                decodeWholeFile(opening);
            } else {
                // For a file that is too large, the original reason is reported, as it is what led
                // here; a failed size query reports its own error.
                failOpening(*opening, size.ok() ? reason : size.error());
            }
        },
        [this, opening](std::exception_ptr error) { failOpening(*opening, failureText(error)); });
}

void SequenceLoader::decodeWholeFile(const std::shared_ptr<Opening>& opening) {
    whenSettled(
        m_files.readAudioFile(opening->path), this,
        [this, opening](const Result<QByteArray>& bytes) {
            if (!isCurrent(opening->ticket)) {
                return;
            }
            if (!bytes.ok()) {
                failOpening(*opening, bytes.error());
                return;
            }
            // The checks before this relied on header figures or on a size asked for earlier, so
            // the bytes that actually arrived are measured too.
            if (bytes.value().size() > completeLoadByteLimit) {
                failOpening(*opening, QStringLiteral("The file is too large to be decoded whole."));
                return;
            }
            // Decoding runs on a pool thread to keep this one responsive. The lambda holds its own
            // reference to the byte array, so the data outlives this callback.
            QFuture<Result<DecodedFile>> decoded =
                QtConcurrent::run(handedOff([data = bytes.value()] { return decodeFileBytes(data); }));
            whenSettled(
                decoded, this,
                [this, opening](const Result<DecodedFile>& file) {
                    if (!isCurrent(opening->ticket)) {
                        return;
                    }
                    if (!file.ok()) {
                        failOpening(*opening, file.error());
                        return;
                    }
                    const DecodedWav& wav = file->wav;
                    const WavFormat& format = wav.metadata;
                    if (const std::optional<QString> refusal = channelCountRefusal(format.channels)) {
                        failOpening(*opening, *refusal);
                        return;
                    }
                    const SampleChannels& channels = wav.channels;
                    const double rate = format.sampleRate;
                    // Counted from the decoded samples, not taken from the header, so the duration
                    // matches what can be played: 96,000 samples at 48,000 Hz give 2 seconds.
                    const qint64 samples = channels.empty() ? 0 : channels.front().size();

                    SequenceStart sequence;
                    sequence.name = opening->name;
                    sequence.path = opening->path;
                    sequence.metadata.audioFormat = format.audioFormat;
                    sequence.metadata.channels = format.channels;
                    sequence.metadata.sampleRate = format.sampleRate;
                    sequence.metadata.byteRate = format.byteRate;
                    sequence.metadata.blockAlign = format.blockAlign;
                    sequence.metadata.bitsPerSample = format.bitsPerSample;
                    sequence.metadata.sampleCount = std::uint64_t(samples);
                    sequence.sampleRate = rate;
                    sequence.duration = rate > 0 ? double(samples) / rate : 0.0;
                    sequence.metadata.duration = sequence.duration;
                    // Needs the sample count and duration set above, and has to precede the time
                    // expansion, which looks at what the recording declares.
                    sequence.recording = recordingMetadataFrom(file->chunks, sequence.metadata);
                    sequence.timeExpansionFactor =
                        detectedTimeExpansionFactor(rate, opening->settings.autoDetectTimeExpansion,
                                                    opening->settings.timeExpansionFactor,
                                                    declaredTimeExpansion(sequence.recording.get()));
                    sequence.viewDuration =
                        defaultViewDuration(sequence.duration, opening->settings.defaultDurationMs);
                    // The timeline is built on the samples in memory, not on the path, so no
                    // preview or complete load follows and the loading flag can be cleared below.
                    sequence.timeline = timelineFromChannels(channels, rate);
                    sequence.channels = channels;
                    m_target.installAudioPlayback(channels, rate);
                    m_target.installSequence(sequence);
                    emit opened(opening->path);
                    setLoading(false);
                },
                [this, opening](std::exception_ptr error) { failOpening(*opening, failureText(error)); });
        },
        [this, opening](std::exception_ptr error) { failOpening(*opening, failureText(error)); });
}

void SequenceLoader::failOpening(const Opening& opening, const QString& reason) {
    // The check is made here as well, so error callbacks can call this directly without testing
    // the ticket themselves.
    if (!isCurrent(opening.ticket)) {
        return;
    }
    qCWarning(lcOpening).noquote() << "Unable to open the WAV file."
                                   << path::textNamingPath(opening.path, reason);
    if (!mayBeUnfinishedRecording(reason)) {
        showFailure(reason);
        return;
    }
    // A recorder that lost power leaves a header that promises more than the file holds: ask the host
    // whether a copy would open before refusing.
    const quint64 ticket = opening.ticket;
    // Ticket and path are copied because the callbacks run after this function has returned, while
    // `opening` is only borrowed.
    const QString path = opening.path;
    whenSettled(
        m_files.repairWavFile(path, true), this,
        [this, ticket, path, reason](const Result<RepairedCopy>& plan) {
            if (!isCurrent(ticket)) {
                return;
            }
            // Only a plan with at least one fix is offered, and then no error is shown. In the
            // other cases, a failed plan included, the user sees the reason the opening failed,
            // not the one from the repair query.
            if (plan.ok() && !plan->fixes.isEmpty()) {
                setLoading(false);
                emit repairOffered(path);
                return;
            }
            showFailure(reason);
        },
        [this, ticket, reason](std::exception_ptr) {
            if (isCurrent(ticket)) {
                showFailure(reason);
            }
        });
}

void SequenceLoader::showFailure(const QString& reason) {
    // The localised message says what failed; the system's reason, shown below it, says why.
    m_target.showErrorWithDetail(QStringLiteral("error.openWav"), reason);
    setLoading(false);
}

} // namespace kolibra
