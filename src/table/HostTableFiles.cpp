/*
 * Forwards the table's file operations to the host client and returns the client's own futures, so
 * results and failures reach the caller as the client delivers them.
 */
#include "table/HostTableFiles.h"

#include "host/HostClient.h"

namespace kolibra {

QFuture<Result<std::optional<CsvFile>>> HostTableFiles::selectCsvFile() {
    return m_host.selectCsvFile();
}

// An absent path goes through as it is; no default or check is applied at this level.
QFuture<Result<QString>> HostTableFiles::saveCsvFile(const std::optional<QString>& path,
                                                     const QString& content, bool saveAs,
                                                     TextEncoding encoding) {
    return m_host.saveCsvFile(path, content, saveAs, encoding);
}

QFuture<Result<std::optional<FileEntry>>> HostTableFiles::selectAudioDirectory() {
    return m_host.selectAudioDirectory();
}

QFuture<Result<QList<WavMatch>>> HostTableFiles::scanWavMatches(const QString& directory,
                                                                const QStringList& fileNames) {
    return m_host.scanWavMatchesInDirectory(directory, fileNames);
}

} // namespace kolibra
