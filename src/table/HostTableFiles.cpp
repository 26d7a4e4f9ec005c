#include "table/HostTableFiles.h"

#include "host/HostClient.h"

namespace kolibra {

QFuture<Result<std::optional<CsvFile>>> HostTableFiles::selectCsvFile() {
    return m_host.selectCsvFile();
}

QFuture<Result<QString>> HostTableFiles::saveCsvFile(const std::optional<QString>& path,
                                                     const QString& content, bool saveAs,
                                                     TextEncoding encoding) {
    return m_host.saveCsvFile(path, content, saveAs, encoding);
}

} // namespace kolibra
