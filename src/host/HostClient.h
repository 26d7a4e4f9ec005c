#pragma once

#include "host/BridgeAnswer.h"
#include "host/HostRecords.h"
#include "host/Result.h"
#include "host/WavChunks.h"
#include "host/WavMetadata.h"
#include "host/WavRepair.h"

#include <QByteArray>
#include <QFuture>
#include <QStringList>
#include <optional>
#include <variant>

namespace kolibra {

class CommandBridge;

/**
 * One asynchronous call per host command, with typed arguments and answers. Every future resolves on
 * the bridge's (UI) thread; a failed command resolves to its error text. Nothing is kept between calls.
 */
class HostClient {
public:
    explicit HostClient(CommandBridge& bridge);

    QFuture<Result<std::optional<FileEntry>>> selectAudioFile();
    QFuture<Result<std::optional<FileEntry>>> selectAudioDirectory();
    QFuture<Result<std::optional<CsvFile>>> selectCsvFile();
    QFuture<Result<QList<FileEntry>>> listSiblingAudioFiles(const QString& path);
    QFuture<Result<QByteArray>> readAudioFile(const QString& path);
    QFuture<Result<WavMetadata>> readWavMetadata(const QString& path);
    /** The raw sample-range response. The numbers go unchanged: a negative one is refused by the bridge. */
    QFuture<Result<QByteArray>> readWavSampleRangeF32(const QString& path, qint64 startSample,
                                                      qint64 sampleCount);
    QFuture<Result<FileProperties>> getFileProperties(const QString& path);
    QFuture<Result<QString>> saveAudioFile(const std::optional<QString>& path, const QByteArray& bytes,
                                           bool saveAs);
    QFuture<Result<QString>> saveCsvFile(const std::optional<QString>& path, const QString& content,
                                         bool saveAs, TextEncoding encoding = TextEncoding::Utf8);
    QFuture<Result<QString>> saveCanvasFile(const QString& format, const QByteArray& bytes,
                                            const std::optional<QString>& recordingPath = std::nullopt);
    QFuture<Result<FileEntry>> findWavFileInDirectory(const QString& directory, const QString& fileName);
    QFuture<Result<QList<WavMatch>>> scanWavMatchesInDirectory(const QString& directory,
                                                               const QStringList& fileNames);
    QFuture<Result<std::monostate>> openExternalUrl(const QString& url);
    QFuture<Result<QByteArray>> readAppIcon();
    QFuture<Result<std::optional<UpdateRecord>>> checkAppUpdate();
    QFuture<Result<WavChunkList>> readWavChunks(const QString& path);
    /** With `dryRun` only what a repair would fix; otherwise the copy written beside the file. */
    QFuture<Result<RepairedCopy>> repairWavFile(const QString& path, bool dryRun);
    /** write_wav_chunk: the file with its metadata chunk `id` replaced, the samples untouched. */
    QFuture<Result<std::monostate>> writeWavChunk(const QString& path, const QByteArray& id,
                                                  const QByteArray& contents);

private:
    template <typename T, typename Decode>
    QFuture<Result<T>> call(const char* command, Json arguments, Decode decode);

    CommandBridge& m_bridge;
};

} // namespace kolibra
