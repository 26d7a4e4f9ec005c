/*
 * Finds example recordings relative to the program's own folder, and writes byte arrays to files
 * as a whole.
 */
#include "host/ProgramFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace kolibra {

QString exampleRecordingPath(const QString& fileName) {
    const QDir programDir(QCoreApplication::applicationDirPath());
    for (const QString& folder : {QStringLiteral("examples"), QStringLiteral("../share/kolibra/examples")}) {
        const QFileInfo candidate(programDir.filePath(folder + QLatin1Char('/') + fileName));
        if (candidate.isFile()) {
            // Resolves links and the ".." of the second folder into a plain absolute path.
            return candidate.canonicalFilePath();
        }
    }
    return {};
}

Result<std::monostate> writeBytesToFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    // QSaveFile writes to a temporary file until commit, so a failed open or write leaves an
    // existing file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        return Failure{file.errorString()};
    }
    return std::monostate{};
}

} // namespace kolibra
