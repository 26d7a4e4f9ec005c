#pragma once

#include "audio/AudioFileAccess.h"
#include "audio/FutureSupport.h"
#include "audio/LoadTarget.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <algorithm>
#include <functional>
#include <memory>
#include <tuple>
#include <vector>

namespace kolibra::test {

/** Lets queued continuations run until `done` holds (or ten seconds have passed). */
inline bool settle(
    const std::function<bool()>& done = [] { return false; }, int maxMs = 10000) {
    // Events are processed at least once, even with a limit of 0, and the condition is tested
    // after each round. With the default condition the call runs for the whole time given.
    QDeadlineTimer deadline(maxMs);
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (done()) {
            return true;
        }
    } while (!deadline.hasExpired());
    // One last look after time has run out; the caller gets false if the condition still does not
    // hold.
    return done();
}

/** A header record for a PCM file of `channels` × `sampleCount` frames of `bits` bits. */
inline WavMetadata pcmMetadata(std::uint16_t channels, std::uint32_t rate, std::uint64_t sampleCount,
                               std::uint16_t bits = 16) {
    WavMetadata m;
    m.audioFormat = 1;
    m.channels = channels;
    m.sampleRate = rate;
    // Two channels of 16 bits make a frame of 4 bytes; at 48,000 frames a second the byte rate is
    // then 192,000.
    m.blockAlign = std::uint16_t(channels * bits / 8);
    m.byteRate = rate * m.blockAlign;
    m.bitsPerSample = bits;
    m.dataOffset = 44;
    m.dataSize = sampleCount * m.blockAlign;
    m.sampleCount = sampleCount;
    // A rate of 0 gives a duration of 0 instead of a division by zero.
    m.duration = rate > 0 ? double(sampleCount) / rate : 0.0;
    return m;
}

/** `count` frames from `start` of a file of `channels` channels; sample value = its frame index. */
inline RangeResult rampRange(int channels, qint64 start, qint64 count) {
    RangeResult r;
    for (int c = 0; c < channels; ++c) {
        // A negative count gives empty channels instead of a huge allocation, while sampleCount
        // below still carries the count as it was passed.
        std::vector<float> samples(std::size_t(std::max<qint64>(0, count)));
        for (qint64 i = 0; i < count; ++i) {
            // A float holds whole numbers exactly up to 16,777,216. Further into a long file
            // neighbouring frames can share a value, so tests there should compare positions
            // rather than samples.
            samples[std::size_t(i)] = float(start + i);
        }
        r.channels.emplace_back(std::move(samples));
    }
    r.startSample = start;
    r.sampleCount = count;
    return r;
}

/**
 * What a fake save wrote; `failAfterBytes` makes a write fail once that many bytes are written. With
 * `keptBytes` set, only the first that many bytes and the last 256 are kept (a save of gigabytes).
 */
struct SavedFile {
    QString target;
    QByteArray bytes;
    bool committed = false;
    QStringList readPaths;
    qint64 failAfterBytes = -1;
    ReplacedContent replaced;
    qint64 keptBytes = -1;
    qint64 byteCount = 0;
    QByteArray lastBytes;
    std::size_t largestWrite = 0;
    /**
     * With `fileFrame` set, the sink writes file frames itself (one mono sample each) for as long as
     * `fileFramesLeft` covers the piece asked for, then answers that it cannot; the pieces it wrote, as
     * (path, first frame, count).
     */
    std::function<std::int16_t(qint64)> fileFrame;
    qint64 fileFramesLeft = 0;
    std::vector<std::tuple<QString, qint64, qint64>> fileFrameWrites;
};

class MemorySaveSink : public SaveSink {
public:
    explicit MemorySaveSink(std::shared_ptr<SavedFile> file) : m_file(std::move(file)) {}

    Result<std::monostate> write(std::span<const char> bytes) override {
        if (m_file->failAfterBytes >= 0 &&
            m_file->bytes.size() + qint64(bytes.size()) > m_file->failAfterBytes) {
            return Failure{QStringLiteral("File too large")};
        }
        const auto size = qsizetype(bytes.size());
        const qsizetype kept = m_file->keptBytes < 0
                                   ? size
                                   : std::clamp<qsizetype>(m_file->keptBytes - m_file->bytes.size(), 0, size);
        m_file->bytes.append(bytes.data(), kept);
        m_file->byteCount += size;
        m_file->largestWrite = std::max(m_file->largestWrite, bytes.size());
        const std::size_t recent = std::min<std::size_t>(bytes.size(), 256);
        m_file->lastBytes =
            (m_file->lastBytes + QByteArray(bytes.data() + bytes.size() - recent, qsizetype(recent)))
                .right(256);
        return std::monostate{};
    }
    Result<bool> writeFileFrames(const QString& path, qint64 startSample, qint64 count, int) override {
        if (!m_file->fileFrame || count > m_file->fileFramesLeft) {
            return false;
        }
        m_file->fileFramesLeft -= count;
        m_file->fileFrameWrites.emplace_back(path, startSample, count);
        for (qint64 i = 0; i < count; ++i) {
            const std::int16_t sample = m_file->fileFrame(startSample + i);
            m_file->bytes.append(reinterpret_cast<const char*>(&sample), 2);
        }
        return true;
    }
    Result<ReplacedContent> commit(const QStringList& readPaths) override {
        m_file->committed = true;
        m_file->readPaths = readPaths;
        return m_file->replaced;
    }

private:
    std::shared_ptr<SavedFile> m_file;
};

/**
 * Stands in for the host: every command is logged and answered only when the test says so, except
 * range reads when `autoRange` is set (answered at once by it).
 */
class FakeAudioFiles : public AudioFileAccess {
public:
    // Each entry starts with a promise of its own, so logging a call with just its path is enough
    // to get a future. The promise is shared because QPromise cannot be copied, and the entries
    // can then be copied and moved as the log grows.
    template <typename T> struct Call {
        QString path;
        qint64 start = 0;
        qint64 count = 0;
        std::shared_ptr<QPromise<T>> promise = startedPromise<T>();
        void answer(T value) { fulfil(*promise, std::move(value)); }
    };

    QFuture<Result<WavMetadata>> readWavMetadata(const QString& path) override {
        // The entry is logged first and its future returned, so the caller waits until the test
        // answers metadataCalls at that index. The plain calls below work the same way.
        metadataCalls.push_back({path});
        return metadataCalls.back().promise->future();
    }
    /** Answered at once: by `chunksAnswer` when set, with no chunk otherwise. */
    QFuture<Result<WavChunkList>> readWavChunks(const QString& path) override {
        chunkCalls.push_back(path);
        return QtFuture::makeReadyFuture(chunksAnswer ? chunksAnswer(path)
                                                      : Result<WavChunkList>(WavChunkList{}));
    }
    /** A dry run is answered at once (nothing to fix unless `repairPlan` says); a repair when the test says.
     */
    QFuture<Result<RepairedCopy>> repairWavFile(const QString& path, bool dryRun) override {
        // Dry runs are logged too, so a test answering a repair must pick an entry whose count is
        // 0. The promise logged for a dry run is not the one the caller waits on.
        repairCalls.push_back({path, 0, dryRun ? 1 : 0});
        if (dryRun) {
            return QtFuture::makeReadyFuture(repairPlan ? repairPlan(path)
                                                        : Result<RepairedCopy>(RepairedCopy{}));
        }
        return repairCalls.back().promise->future();
    }
    QFuture<RangeResult> readFileRange(const QString& path, qint64 start, qint64 count) override {
        // Logged in both modes, so tests can count reads. With autoRange set the caller gets its
        // future instead, and failing or answering the logged entry has no effect.
        rangeCalls.push_back({path, start, count});
        if (autoRange) {
            return autoRange(path, start, count);
        }
        return rangeCalls.back().promise->future();
    }
    QFuture<Result<QByteArray>> readAudioFile(const QString& path) override {
        audioFileCalls.push_back({path});
        return audioFileCalls.back().promise->future();
    }
    QFuture<Result<std::uint64_t>> fileSize(const QString& path) override {
        sizeCalls.push_back({path});
        return sizeCalls.back().promise->future();
    }
    QFuture<Result<std::optional<QString>>> selectAudioFile() override {
        selectCalls.push_back({});
        return selectCalls.back().promise->future();
    }

    QFuture<Result<QList<FileEntry>>> listSiblingAudioFiles(const QString& path) override {
        siblingCalls.push_back({path});
        return siblingCalls.back().promise->future();
    }
    QFuture<Result<FileProperties>> fileProperties(const QString& path) override {
        propertiesCalls.push_back({path});
        return propertiesCalls.back().promise->future();
    }
    /** Answered at once by `saveTarget` when it is set, otherwise when the test says so. */
    QFuture<Result<QString>> chooseSaveTarget(const std::optional<QString>& path, bool saveAs) override {
        targetCalls.push_back({path.value_or(QString()), saveAs ? 1 : 0});
        if (saveTarget) {
            return QtFuture::makeReadyFuture(saveTarget(path, saveAs));
        }
        return targetCalls.back().promise->future();
    }
    Result<std::unique_ptr<SaveSink>> openSaveSink(const QString& target) override {
        auto file = std::make_shared<SavedFile>();
        file->target = target;
        file->failAfterBytes = failSaveAfterBytes;
        file->keptBytes = keptSaveBytes;
        file->replaced = replacedOnCommit;
        file->fileFrame = fileFrame;
        file->fileFramesLeft = fileFramesLeft;
        saves.push_back(file);
        return std::unique_ptr<SaveSink>(std::make_unique<MemorySaveSink>(file));
    }

    // Ends the logged read with an exception, the way a failed read reaches the code that waits on
    // the future.
    void failRange(std::size_t index, const QString& text) {
        reject(*rangeCalls[index].promise, std::make_exception_ptr(HostFailure(text)));
    }

    std::function<QFuture<RangeResult>(const QString&, qint64, qint64)> autoRange;
    std::function<Result<WavChunkList>(const QString&)> chunksAnswer;
    std::vector<QString> chunkCalls;
    std::function<Result<RepairedCopy>(const QString&)> repairPlan;
    /** path, and dryRun in `count`. */
    std::vector<Call<Result<RepairedCopy>>> repairCalls;
    std::vector<Call<Result<WavMetadata>>> metadataCalls;
    std::vector<Call<RangeResult>> rangeCalls;
    std::vector<Call<Result<QByteArray>>> audioFileCalls;
    std::vector<Call<Result<std::uint64_t>>> sizeCalls;
    std::vector<Call<Result<std::optional<QString>>>> selectCalls;
    std::vector<Call<Result<QList<FileEntry>>>> siblingCalls;
    std::vector<Call<Result<FileProperties>>> propertiesCalls;
    /** path, and saveAs in `start`. */
    std::vector<Call<Result<QString>>> targetCalls;
    std::function<Result<QString>(const std::optional<QString>&, bool)> saveTarget;
    qint64 failSaveAfterBytes = -1;
    qint64 keptSaveBytes = -1;
    ReplacedContent replacedOnCommit;
    /** Given to every save's SavedFile. */
    std::function<std::int16_t(qint64)> fileFrame;
    qint64 fileFramesLeft = 0;
    /** Opened by the save's worker thread; read them once the save has settled. */
    std::vector<std::shared_ptr<SavedFile>> saves;
};

/** Records what an opening does to the document, playback, view and status notice. */
class RecordingTarget : public LoadTarget {
public:
    // Where a window starts, how many samples each channel has and how many channels there are.
    // The samples themselves are kept only for the latest window, in lastChannels.
    struct Window {
        qint64 start = 0;
        qint64 samples = 0;
        std::size_t channelCount = 0;
    };

    OpenSettings openSettings() const override { return settings; }
    QString currentTimelineId() const override { return timelineId; }
    void pausePlayback() override { ++pauses; }
    void installAudioPlayback(const SampleChannels& channels, double) override {
        // Logs the samples per channel; 0 stands for an install without audio.
        playbackInstalls.push_back(channels.empty() ? 0 : channels.front().size());
    }
    void installSequence(const SequenceStart& sequence) override {
        sequences.push_back(sequence);
        // Kept so that currentTimelineId() answers with the sequence just installed; a sequence
        // without a timeline resets it to an empty id.
        timelineId = sequence.timeline ? sequence.timeline->id : QString();
        // A sequence that comes without audio adds no window, so the first entry may come from a
        // later call. Audio installed here does not reach lastChannels.
        if (!sequence.channels.empty()) {
            windows.push_back({0, sequence.channels.front().size(), sequence.channels.size()});
        }
    }
    void setAudioWindow(const SampleChannels& channels, qint64 startSample) override {
        windows.push_back({startSample, channels.empty() ? 0 : channels.front().size(), channels.size()});
        lastChannels = channels;
    }
    void completeSequence(const SampleChannels& channels, const WavMetadata& metadata) override {
        completions.push_back(metadata);
        // The completed audio covers the sequence from its start, so it is logged as a window at
        // 0.
        windows.push_back({0, channels.empty() ? 0 : channels.front().size(), channels.size()});
        lastChannels = channels;
    }
    void showError(const QString& key) override {
        // An empty key names no error and is left out, so an empty list means that no error was
        // shown.
        if (!key.isEmpty()) {
            errors.push_back(key);
        }
    }
    void showErrorWithDetail(const QString& key, const QString& detail) override {
        showError(key);
        // The detail is kept even when the key is empty, and plain errors add none, so the two
        // lists need not match index by index.
        errorDetails.push_back(detail);
    }

    OpenSettings settings;
    QString timelineId;
    int pauses = 0;
    std::vector<qint64> playbackInstalls;
    std::vector<SequenceStart> sequences;
    std::vector<Window> windows;
    std::vector<WavMetadata> completions;
    std::vector<QString> errors;
    std::vector<QString> errorDetails;
    SampleChannels lastChannels;
};

} // namespace kolibra::test
