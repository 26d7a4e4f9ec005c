#pragma once

#include "audio/AudioFileAccess.h"

#include <QObject>
#include <deque>
#include <memory>

namespace kolibra {

/**
 * The host's file access with the samples of the files likely to be opened next read beforehand: a
 * reviewer's next recording is decoded while the current one is shown, so opening it reads memory.
 * Only sample reads are served from memory; headers and chunks are read again, since writing labels
 * changes a recording's chunks but never its samples. A save to a held file drops it.
 */
class ReadAheadFiles : public QObject, public AudioFileAccess {
    Q_OBJECT

public:
    /** Files whose decoded samples would take more are not read ahead: the opening reads them in parts. */
    static constexpr qint64 byteLimit = 256LL * 1024 * 1024;
    /** The current file and the next one. */
    static constexpr std::size_t heldFiles = 2;

    explicit ReadAheadFiles(AudioFileAccess& files, QObject* parent = nullptr);
    ~ReadAheadFiles() override;

    /** Starts reading the samples of `path`, unless they are held or being read already. */
    void readAhead(const QString& path);
    /** The samples of `path` are held in memory (not merely being read). */
    bool holds(const QString& path) const;

    QFuture<Result<WavMetadata>> readWavMetadata(const QString& path) override;
    QFuture<Result<WavChunkList>> readWavChunks(const QString& path) override;
    QFuture<Result<RepairedCopy>> repairWavFile(const QString& path, bool dryRun) override;
    QFuture<RangeResult> readFileRange(const QString& path, qint64 startSample, qint64 sampleCount) override;
    QFuture<Result<QByteArray>> readAudioFile(const QString& path) override;
    QFuture<Result<std::uint64_t>> fileSize(const QString& path) override;
    QFuture<Result<std::optional<QString>>> selectAudioFile() override;
    QFuture<Result<QList<FileEntry>>> listSiblingAudioFiles(const QString& path) override;
    QFuture<Result<FileProperties>> fileProperties(const QString& path) override;
    QFuture<Result<QString>> chooseSaveTarget(const std::optional<QString>& path, bool saveAs) override;
    Result<std::unique_ptr<SaveSink>> openSaveSink(const QString& target) override;

private:
    struct Entry;
    Entry* find(const QString& path) const;
    /** The whole file was read (or not): reads waiting for it are answered. */
    void finish(Entry& entry, std::optional<RangeResult> samples);
    void drop(const QString& path);

    AudioFileAccess& m_files;
    /** Oldest first. */
    std::deque<std::shared_ptr<Entry>> m_entries;
};

/** The part [startSample, startSample + sampleCount) of a whole-file read, clamped to its end. */
RangeResult sliceRange(const RangeResult& whole, qint64 startSample, qint64 sampleCount);

} // namespace kolibra
