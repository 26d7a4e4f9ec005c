#pragma once

#include "host/HostRecords.h"
#include "host/Result.h"

#include <QFuture>
#include <optional>

namespace kolibra {

/**
 * The host commands the analysis table reads and writes its files with. Every future settles on the UI
 * thread. The window passes an implementation over the command bridge; tests pass a fake.
 */
class TableFileAccess {
public:
    virtual ~TableFileAccess() = default;

    /** select_csv_file: the chosen table, or none when the dialog was closed. */
    virtual QFuture<Result<std::optional<CsvFile>>> selectCsvFile() = 0;
    /** save_csv_file: the path written, or the failure ("dialog-cancelled" when the dialog was closed). */
    virtual QFuture<Result<QString>> saveCsvFile(const std::optional<QString>& path, const QString& content,
                                                 bool saveAs, TextEncoding encoding) = 0;
};

} // namespace kolibra
