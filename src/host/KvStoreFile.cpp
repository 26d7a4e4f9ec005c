/*
 * Keeps the key-value entries in a JSON file that several running instances may share. Reading and
 * writing both go through readUnlocked, which takes no lock itself because write calls it while
 * already holding one. A write takes the lock, reads the store afresh, lays the changes over it
 * and hands the result to writeFile, which builds a temporary file and swaps it in. The lock is a
 * local object in read and write, so it is released on whichever path they return.
 */
#include "host/KvStoreFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <filesystem>
#include <system_error>
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace kolibra {

Q_LOGGING_CATEGORY(lcKvStoreFile, "kolibra.host.kvstore")

namespace {

constexpr int lockTimeoutMs = 5000;

// The default last step of a write. The standard rename replaces an existing target, which
// QFile::rename refuses to do, and the error_code overload reports failure without throwing.
bool renameOver(const QString& source, const QString& target, QString& error) {
    std::error_code code;
    std::filesystem::rename(QFile::encodeName(source).toStdString(), QFile::encodeName(target).toStdString(),
                            code);
    if (code) {
        error = QString::fromStdString(code.message());
        return false;
    }
    return true;
}

} // namespace

// An empty `replace` falls back to renameOver, so m_replace can be called without a check.
KvStoreFile::KvStoreFile(QString path, ReplaceFile replace)
    : m_path(std::move(path)), m_replace(replace ? std::move(replace) : ReplaceFile(renameOver)) {}

QString KvStoreFile::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
           QStringLiteral("/storage.json");
}

KvStoreBackend::Snapshot KvStoreFile::read() {
    QLockFile lock(m_path + QStringLiteral(".lock"));
    // The lock file sits beside the store, so the folder has to exist before tryLock can create
    // it.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    if (!lock.tryLock(lockTimeoutMs)) {
        // Reading without the lock can at worst see the previous complete file: writes are renames.
        qCWarning(lcKvStoreFile) << "Store lock busy, reading without it:" << m_path;
    }
    return readUnlocked();
}

KvStoreBackend::Snapshot KvStoreFile::readUnlocked() const {
    Snapshot snapshot;
    QFile file(m_path);
    // A missing file is an empty store, not a damaged one, so a first write succeeds in either
    // mode.
    if (!file.exists()) {
        return snapshot;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcKvStoreFile) << "Unreadable store, using defaults:" << m_path << file.errorString();
        snapshot.damaged = true;
        return snapshot;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    // Text that does not parse gives a null document, and a top-level array is no object either;
    // both count as damaged, as does an empty file.
    if (!document.isObject()) {
        qCWarning(lcKvStoreFile) << "Corrupt store, using defaults:" << m_path << error.errorString();
        snapshot.damaged = true;
        return snapshot;
    }
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString()) {
            qCWarning(lcKvStoreFile) << "Corrupt store, using defaults:" << m_path << "value of" << it.key()
                                     << "is not a text";
            // One wrong value rejects the whole store: {"a":"1","b":2} yields no entries, although
            // "a" was already taken in. A damaged snapshot is thus empty in each case.
            snapshot.entries.clear();
            snapshot.damaged = true;
            return snapshot;
        }
        snapshot.entries.insert(it.key(), it.value().toString());
    }
    return snapshot;
}

KvStoreBackend::WriteResult KvStoreFile::write(const KvChanges& changes, WriteMode mode, KvEntries& merged) {
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QLockFile lock(m_path + QStringLiteral(".lock"));
    if (!lock.tryLock(lockTimeoutMs)) {
        qCWarning(lcKvStoreFile) << "Store lock busy, nothing written:" << m_path << lock.error();
        return WriteResult::Failed;
    }
    Snapshot current = readUnlocked();
    // With ReplaceDamaged the write goes on from the empty entries of the damaged snapshot, so the
    // new store holds just what `changes` sets.
    if (current.damaged && mode == WriteMode::KeepDamaged) {
        return WriteResult::Damaged;
    }
    // Stored {a:1, b:2} with changes {a:nullopt, c:3} becomes {b:2, c:3}. Removing a key that is
    // not stored does nothing.
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        if (it.value()) {
            current.entries.insert(it.key(), *it.value());
        } else {
            current.entries.remove(it.key());
        }
    }
    if (!writeFile(current.entries)) {
        return WriteResult::Failed;
    }
    // Reached only after the file was replaced; on the other results the caller's `merged` stays
    // untouched.
    merged = std::move(current.entries);
    return WriteResult::Written;
}

bool KvStoreFile::writeFile(const KvEntries& entries) {
    QJsonObject object;
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        object.insert(it.key(), it.value());
    }
    const QByteArray text = QJsonDocument(object).toJson(QJsonDocument::Compact);

    // The new store is complete on disk before it takes the old one's place.
    QTemporaryFile temporary(m_path + QStringLiteral(".XXXXXX"));
    // Being in the store's own folder keeps the temporary file on the same file system, which a
    // plain rename needs.
    if (!temporary.open()) {
        qCWarning(lcKvStoreFile) << "Unable to write the store:" << temporary.errorString();
        return false;
    }
    if (temporary.write(text) != text.size() || !temporary.flush()) {
        qCWarning(lcKvStoreFile) << "Unable to write the store:" << temporary.errorString();
        return false;
    }
#ifdef Q_OS_UNIX
    // flush only hands Qt's buffer to the system. Without fsync, a power loss after the rename
    // could leave the store's name on incomplete data.
    if (::fsync(temporary.handle()) != 0) {
        qCWarning(lcKvStoreFile) << "Unable to flush the store to disk:" << m_path;
        return false;
    }
#endif
    temporary.close();
    QString error;
    if (!m_replace(temporary.fileName(), m_path, error)) {
        qCWarning(lcKvStoreFile) << "Unable to replace the store:" << m_path << error;
        return false; // the temporary file is removed with `temporary`
    }
    // Until here an early return lets the destructor delete the temporary file; after the replace
    // that name is no longer in use.
    temporary.setAutoRemove(false);
    return true;
}

} // namespace kolibra
