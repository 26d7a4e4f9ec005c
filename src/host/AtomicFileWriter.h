#pragma once

#include "host/Result.h"

#include <QFile>
#include <QSaveFile>
#include <QString>
#include <cstdint>
#include <span>

namespace kolibra {

/**
 * A file written in pieces that takes the place of its target only when committed. The bytes go to a
 * temporary file in the target's folder, which is flushed to disk and renamed over the target at the
 * end, so until then, and after any failure, the target keeps its previous content. Destroying an
 * uncommitted writer discards the temporary file. Use it from one thread at a time.
 */
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(const QString& path);

    Result<std::monostate> open();
    Result<std::monostate> write(std::span<const char> bytes);
    /**
     * Appends `length` bytes of `source` from `offset`, copied by the system where it can (no pass
     * through this process's memory), otherwise read and written in large blocks.
     */
    Result<std::monostate> copyFrom(QFile& source, std::uint64_t offset, std::uint64_t length);
    /** Renames the written file over the target. */
    Result<std::monostate> commit();

    QString path() const { return m_path; }

private:
    /** Starts writing to disk what was written since the last call, past a threshold. */
    void startWriteBack();

    QString m_path;
    QSaveFile m_file;
    /** Where the bytes not yet handed to the disk start. */
    qint64 m_writeBackFrom = 0;
};

} // namespace kolibra
