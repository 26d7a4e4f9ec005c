/*
 * Reads whole files into memory before they are needed and answers sample reads from them where it
 * can, while other requests go on to the wrapped file access. readAhead fetches the metadata, then
 * the samples in chunks; success or failure, this ends in finish, which answers the reads that
 * readFileRange parked on the entry meanwhile. After a failure those reads go to the wrapped
 * access instead. The entry list has no lock, so it must be touched on this object's thread alone.
 */
#include "audio/ReadAheadFiles.h"

#include "audio/FutureSupport.h"
#include "audio/TimelineReading.h"

#include <QMetaObject>
#include <algorithm>

namespace kolibra {

// An entry is in one of three states: being read (no samples, not failed), held (samples set) or
// failed. Only the first gathers waiting reads.
struct ReadAheadFiles::Entry {
    QString path;
    /** The whole file, once read. */
    std::optional<RangeResult> samples;
    /** Reads asked for while the file was still being read, answered when it is. */
    std::vector<std::pair<std::shared_ptr<QPromise<RangeResult>>, std::pair<qint64, qint64>>> waiting;
    bool failed = false;
};

// A start beyond the end gives an empty part, and the channels share the whole read's memory
// instead of copying it. With 1000 samples over 2 s from sample 0, asking for 200 from 900 gives
// offset 900, count 100 and duration 0.2 s.
RangeResult sliceRange(const RangeResult& whole, qint64 startSample, qint64 sampleCount) {
    const qint64 offset = std::clamp<qint64>(startSample - whole.startSample, 0, whole.sampleCount);
    const qint64 count = std::clamp<qint64>(sampleCount, 0, whole.sampleCount - offset);
    RangeResult part;
    for (const SampleArray& channel : whole.channels) {
        part.channels.push_back(channel.mid(offset, count));
    }
    part.startSample = whole.startSample + offset;
    part.sampleCount = count;
    part.duration = whole.sampleCount > 0 ? whole.duration * double(count) / double(whole.sampleCount) : 0.0;
    return part;
}

ReadAheadFiles::ReadAheadFiles(AudioFileAccess& files, QObject* parent) : QObject(parent), m_files(files) {}

ReadAheadFiles::~ReadAheadFiles() {
    // Nobody may wait for ever on a read that will not be answered now.
    for (const auto& entry : m_entries) {
        for (const auto& [promise, range] : entry->waiting) {
            reject(*promise, std::make_exception_ptr(HostFailure(QStringLiteral("The read was abandoned."))));
        }
    }
}

// The pointer is borrowed from m_entries and may go stale once the entry is evicted or dropped, so
// callers use it at once.
ReadAheadFiles::Entry* ReadAheadFiles::find(const QString& path) const {
    const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                    [&path](const auto& entry) { return entry->path == path; });
    return found == m_entries.end() ? nullptr : found->get();
}

bool ReadAheadFiles::holds(const QString& path) const {
    const Entry* entry = find(path);
    return entry && entry->samples;
}

// A read still under way for the entry runs on, but finish does not put the entry back in the
// list.
void ReadAheadFiles::drop(const QString& path) {
    std::erase_if(m_entries, [&path](const auto& entry) { return entry->path == path; });
}

void ReadAheadFiles::readAhead(const QString& path) {
    if (find(path)) {
        return;
    }
    auto entry = std::make_shared<Entry>();
    entry->path = path;
    m_entries.push_back(entry);
    // The new entry sits at the back, so the oldest go first and it survives the trim.
    while (m_entries.size() > heldFiles) {
        m_entries.pop_front();
    }
    // The read keeps its entry alive: reads waiting on it get their answer even if it was dropped.
    const auto settle = [this, held = entry](std::optional<RangeResult> samples) {
        finish(*held, std::move(samples));
    };
    whenSettled(
        m_files.readWavMetadata(path), this,
        [this, path, settle](const Result<WavMetadata>& metadata) {
            // Worked out in double, so a huge sample count cannot overflow an integer. Two
            // channels of 33,554,432 samples at 4 bytes come to exactly 256 MiB, which still
            // passes the limit test below.
            const double bytes =
                metadata.ok() ? double(metadata->sampleCount) * metadata->channels * sizeof(float) : 0.0;
            // Files that are unreadable, too large or empty settle without samples, so reads
            // already waiting go to the host instead of hanging.
            if (!metadata.ok() || bytes > double(byteLimit) || metadata->sampleCount == 0) {
                settle(std::nullopt);
                return;
            }
            // In the host's largest pieces, back to the event loop between them, as a complete load reads.
            AudioRangeReader reader = [this, path](qint64 start, qint64 count) {
                return m_files.readFileRange(path, start, count);
            };
            whenSettled(
                readInChunks(std::move(reader), qint64(metadata->sampleCount), metadata->sampleRate, this, 0,
                             framesPerRead(metadata->channels)),
                this, [settle](const RangeResult& whole) { settle(whole); },
                [settle](const std::exception_ptr&) { settle(std::nullopt); });
        },
        [settle](const std::exception_ptr&) { settle(std::nullopt); });
}

void ReadAheadFiles::finish(Entry& entry, std::optional<RangeResult> samples) {
    // The outcome is stored before anyone is answered, so a read issued in response to an answer
    // already finds it.
    entry.samples = std::move(samples);
    entry.failed = !entry.samples;
    // The list is emptied before the loop, so each promise is taken once and a change to
    // entry.waiting cannot disturb the iteration.
    for (const auto& [promise, range] : std::exchange(entry.waiting, {})) {
        if (entry.samples) {
            fulfil(*promise, sliceRange(*entry.samples, range.first, range.second));
            continue;
        }
        // The read ahead failed: the host is asked as if it had never been tried.
        whenSettled(
            m_files.readFileRange(entry.path, range.first, range.second), this,
            [promise](RangeResult read) { fulfil(*promise, std::move(read)); },
            [promise](const std::exception_ptr& error) { reject(*promise, error); });
    }
}

QFuture<RangeResult> ReadAheadFiles::readFileRange(const QString& path, qint64 startSample,
                                                   qint64 sampleCount) {
    Entry* entry = find(path);
    // While the file is being read its length is unknown, so any non-negative start waits, and one
    // past the end later gets an empty slice. Once the samples are held, such a start goes to the
    // host.
    const bool inside = entry && startSample >= 0 && sampleCount > 0 &&
                        (!entry->samples || startSample < entry->samples->sampleCount);
    if (!inside || entry->failed) {
        return m_files.readFileRange(path, startSample, sampleCount);
    }
    if (entry->samples) {
        return QtFuture::makeReadyFuture(sliceRange(*entry->samples, startSample, sampleCount));
    }
    // Still being read: waiting costs less than reading the same bytes a second time.
    auto promise = startedPromise<RangeResult>();
    entry->waiting.push_back({promise, {startSample, sampleCount}});
    return promise->future();
}

QFuture<Result<WavMetadata>> ReadAheadFiles::readWavMetadata(const QString& path) {
    return m_files.readWavMetadata(path);
}

QFuture<Result<WavChunkList>> ReadAheadFiles::readWavChunks(const QString& path) {
    return m_files.readWavChunks(path);
}

QFuture<Result<RepairedCopy>> ReadAheadFiles::repairWavFile(const QString& path, bool dryRun) {
    return m_files.repairWavFile(path, dryRun);
}

// Forwarded even for a held file: the entry has decoded samples, not the file's bytes.
QFuture<Result<QByteArray>> ReadAheadFiles::readAudioFile(const QString& path) {
    return m_files.readAudioFile(path);
}

QFuture<Result<std::uint64_t>> ReadAheadFiles::fileSize(const QString& path) {
    return m_files.fileSize(path);
}

QFuture<Result<std::optional<QString>>> ReadAheadFiles::selectAudioFile() {
    return m_files.selectAudioFile();
}

QFuture<Result<QList<FileEntry>>> ReadAheadFiles::listSiblingAudioFiles(const QString& path) {
    return m_files.listSiblingAudioFiles(path);
}

QFuture<Result<FileProperties>> ReadAheadFiles::fileProperties(const QString& path) {
    return m_files.fileProperties(path);
}

QFuture<Result<QString>> ReadAheadFiles::chooseSaveTarget(const std::optional<QString>& path, bool saveAs) {
    return m_files.chooseSaveTarget(path, saveAs);
}

// The path is captured by value because the queued drop can run after this call has returned.
Result<std::unique_ptr<SaveSink>> ReadAheadFiles::openSaveSink(const QString& target) {
    // Called on the save's worker thread: the held samples are dropped on this object's thread.
    QMetaObject::invokeMethod(
        this, [this, target] { drop(target); }, Qt::QueuedConnection);
    return m_files.openSaveSink(target);
}

} // namespace kolibra
