#pragma once

#include "host/Result.h"

#include <QSaveFile>
#include <QString>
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
    /** Renames the written file over the target. */
    Result<std::monostate> commit();

    QString path() const { return m_path; }

private:
    QString m_path;
    QSaveFile m_file;
};

} // namespace kolibra
