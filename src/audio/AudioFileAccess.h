#pragma once

#include "audio/HostFailure.h"
#include "audio/RangeResult.h"
#include "audio/SaveSink.h"
#include "host/HostRecords.h"
#include "host/Result.h"
#include "host/WavChunks.h"
#include "host/WavMetadata.h"
#include "host/WavRepair.h"

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>

namespace kolibra {

/**
 * The host commands that opening, loading, saving and stepping through files use. Every future settles
 * on the UI thread.
 * The window passes an implementation over the command bridge; tests pass a fake.
 */
class AudioFileAccess {
public:
    virtual ~AudioFileAccess() = default;

    /** read_wav_metadata */
    virtual QFuture<Result<WavMetadata>> readWavMetadata(const QString& path) = 0;
    /** read_wav_chunks: the metadata chunks of a file whose header reads. */
    virtual QFuture<Result<WavChunkList>> readWavChunks(const QString& path) = 0;
    /**
     * repair_wav_file: with `dryRun` what a repair of an unfinished recording would fix; otherwise the
     * copy written beside it (or where the user says), the original untouched.
     */
    virtual QFuture<Result<RepairedCopy>> repairWavFile(const QString& path, bool dryRun) = 0;
    /** read_wav_sample_range_f32, decoded; a failure settles the future with a HostFailure. */
    virtual QFuture<RangeResult> readFileRange(const QString& path, qint64 startSample,
                                               qint64 sampleCount) = 0;
    /** read_audio_file: the bytes of the whole file. */
    virtual QFuture<Result<QByteArray>> readAudioFile(const QString& path) = 0;
    /** The size in bytes of the file (get_file_properties). */
    virtual QFuture<Result<std::uint64_t>> fileSize(const QString& path) = 0;
    /** select_audio_file: the chosen path, or none when the dialog was closed. */
    virtual QFuture<Result<std::optional<QString>>> selectAudioFile() = 0;
    /** list_sibling_audio_files: the WAV files beside `path`, sorted by name. */
    virtual QFuture<Result<QList<FileEntry>>> listSiblingAudioFiles(const QString& path) = 0;
    /** get_file_properties */
    virtual QFuture<Result<FileProperties>> fileProperties(const QString& path) = 0;

    /**
     * Where a WAV file is saved, by the rules of save_audio_file: `path` itself, or the save dialog's
     * choice for a save-as or a sequence without a path; "dialog-cancelled" when the dialog is closed.
     */
    virtual QFuture<Result<QString>> chooseSaveTarget(const std::optional<QString>& path, bool saveAs) = 0;
    /** Starts writing `target`. Called on a worker thread: the whole save is written off the UI thread. */
    virtual Result<std::unique_ptr<SaveSink>> openSaveSink(const QString& target) = 0;
};

} // namespace kolibra
