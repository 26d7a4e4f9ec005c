#pragma once

#include "host/HostRecords.h"
#include "host/Result.h"

#include <QFuture>
#include <optional>

namespace kolibra {

/**
 * The host commands the analysis table reads and writes its files and finds its recordings with. Every future
 * settles on the UI thread. The window passes an implementation over the command bridge; tests pass a fake.
 */
class TableFileAccess {
public:
    virtual ~TableFileAccess() = default;

    /** select_csv_file: the chosen table, or none when the dialog was closed. */
    virtual QFuture<Result<std::optional<CsvFile>>> selectCsvFile() = 0;
    /** save_csv_file: the path written, or the failure ("dialog-cancelled" when the dialog was closed). */
    virtual QFuture<Result<QString>> saveCsvFile(const std::optional<QString>& path, const QString& content,
                                                 bool saveAs, TextEncoding encoding) = 0;
    /** select_audio_directory: the chosen folder's tree, or none when the dialog was closed. */
    virtual QFuture<Result<std::optional<FileEntry>>> selectAudioDirectory() = 0;
    /** scan_wav_matches_in_directory: one record per given text that names a WAV file of the folder. */
    virtual QFuture<Result<QList<WavMatch>>> scanWavMatches(const QString& directory,
                                                            const QStringList& fileNames) = 0;
};

} // namespace kolibra
