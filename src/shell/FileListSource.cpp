/*
 * Finds a file's position by exact path comparison; the first match wins, and an empty path
 * matches nothing.
 */
#include "shell/FileListSource.h"

namespace kolibra {

int indexOfPath(const QList<FileEntry>& files, const QString& path) {
    if (path.isEmpty()) {
        return -1;
    }
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (files[i].path == path) {
            return int(i);
        }
    }
    return -1;
}

} // namespace kolibra
