/*
 * Adapts the host client to the file interface the table code is written against, so that callers
 * holding that interface need not know the client.
 */
#pragma once

#include "table/TableFileAccess.h"

namespace kolibra {

class HostClient;

/** The table's files over the command bridge: each call is one host command. */
class HostTableFiles : public TableFileAccess {
public:
    explicit HostTableFiles(HostClient& host) : m_host(host) {}

    QFuture<Result<std::optional<CsvFile>>> selectCsvFile() override;
    QFuture<Result<QString>> saveCsvFile(const std::optional<QString>& path, const QString& content,
                                         bool saveAs, TextEncoding encoding) override;
    QFuture<Result<std::optional<FileEntry>>> selectAudioDirectory() override;
    QFuture<Result<QList<WavMatch>>> scanWavMatches(const QString& directory,
                                                    const QStringList& fileNames) override;

private:
    // Held by reference and not owned, so the client must outlive this object.
    HostClient& m_host;
};

} // namespace kolibra
