#pragma once

#include "host/Result.h"

#include <QFile>
#include <QString>
#include <memory>
#include <optional>

namespace kolibra {

/**
 * The content a file had before a save replaced it, kept readable for as long as this object lives.
 * An open handle holds the replaced file's data after the new file has taken its name, so sequences
 * and undo steps that read the old samples still find them; nothing is copied and nothing is left
 * behind on disk: the system frees the data when the handle closes, at the latest when the program
 * ends. The content is read under `path()`, a name of its own that the sample-range reader resolves.
 */
class KeptFileContent {
public:
    /** Opens `path` for keeping; call it before the file is replaced. */
    static Result<std::shared_ptr<const KeptFileContent>> keep(const QString& path);

    ~KeptFileContent();
    KeptFileContent(const KeptFileContent&) = delete;
    KeptFileContent& operator=(const KeptFileContent&) = delete;

    /** The name under which the kept content is read; it ends with the file's own name. */
    QString path() const { return m_path; }

private:
    KeptFileContent(QString path, std::unique_ptr<QFile> file);

    QString m_path;
    std::unique_ptr<QFile> m_file;
};

/** When `path` names kept content that is still held, the path that opens it; otherwise nothing. */
std::optional<QString> keptContentOpenPath(const QString& path);

/** Whether the two paths name the same existing file (links followed). */
bool isSameFile(const QString& a, const QString& b);

} // namespace kolibra
