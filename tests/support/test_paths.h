#pragma once

#include <QDir>
#include <QString>

namespace kolibra::test {

/** The repository root, for reading committed fixtures and assets. */
inline QString sourceDir() { return QStringLiteral(KOLIBRA_SOURCE_DIR); }

/** A fresh scratch directory under the build tree, emptied on each call. */
inline QString scratchDir(const QString& name) {
    const QString path = QStringLiteral(KOLIBRA_TEST_BINARY_DIR "/scratch/") + name;
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}

} // namespace kolibra::test
