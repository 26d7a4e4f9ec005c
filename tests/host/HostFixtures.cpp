/*
 * Builds small file trees for tests and reads files back, reporting no failure of its own.
 */
#include "HostFixtures.h"

#include <QDir>
#include <QFile>

namespace kolibra::test {

void makeTree(const QString& root, const QStringList& names, const QByteArray& contents) {
    for (const QString& name : names) {
        const QString path = root + u'/' + name;
        if (name.endsWith(u'/')) {
            QDir().mkpath(path);
            continue;
        }
        // QFile does not create missing folders, so the parent has to exist first.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(contents);
        }
    }
}

QByteArray readBytes(const QString& path) {
    QFile file(path);
    // A file that cannot be opened looks the same as an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace kolibra::test
