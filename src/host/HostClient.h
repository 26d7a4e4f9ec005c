#pragma once

#include "host/BridgeAnswer.h"
#include "host/HostRecords.h"
#include "host/HostResult.h"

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

    QFuture<HostResult<std::optional<FileEntry>>> selectAudioFile();
    QFuture<HostResult<std::optional<FileEntry>>> selectAudioDirectory();
    QFuture<HostResult<std::optional<CsvFile>>> selectCsvFile();
    QFuture<HostResult<QList<FileEntry>>> listSiblingAudioFiles(const QString& path);
    QFuture<HostResult<QByteArray>> readAudioFile(const QString& path);
    /** The raw sample-range response. */
    QFuture<HostResult<QByteArray>> readWavSampleRangeF32(const QString& path, std::uint64_t startSample,
                                                          std::uint64_t sampleCount);
    QFuture<HostResult<FileProperties>> getFileProperties(const QString& path);
    QFuture<HostResult<QString>> saveAudioFile(const std::optional<QString>& path, const QByteArray& bytes,
                                               bool saveAs);
    QFuture<HostResult<QString>> saveCsvFile(const std::optional<QString>& path, const QString& content,
                                             bool saveAs);
    QFuture<HostResult<QString>> saveCanvasFile(const QString& format, const QByteArray& bytes);
    QFuture<HostResult<FileEntry>> findWavFileInDirectory(const QString& directory, const QString& fileName);
    QFuture<HostResult<QList<WavMatch>>> scanWavMatchesInDirectory(const QString& directory,
                                                                   const QStringList& fileNames);
    QFuture<HostResult<std::monostate>> openExternalUrl(const QString& url);
    QFuture<HostResult<QByteArray>> readAppIcon();
    QFuture<HostResult<std::optional<UpdateRecord>>> checkAppUpdate();

private:
    template <typename T, typename Decode>
    QFuture<HostResult<T>> call(const char* command, Json arguments, Decode decode);

    CommandBridge& m_bridge;
};

} // namespace kolibra
