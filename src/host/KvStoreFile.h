#pragma once

#include "host/KvStoreBackend.h"

#include <QString>
#include <functional>

namespace kolibra {

/**
 * The key-value store kept as one JSON object of texts in a file. Writes go to a temporary file in
 * the same folder that then replaces the store by rename, under a lock file, so that neither a crash
 * nor a second instance of the program leaves a half-written or mixed store behind.
 */
class KvStoreFile : public KvStoreBackend {
public:
    /** Replaces `target` by `source`; the last step of a write, replaceable to simulate failures. */
    using ReplaceFile = std::function<bool(const QString& source, const QString& target, QString& error)>;

    explicit KvStoreFile(QString path, ReplaceFile replace = {});

    /** storage.json in the user's configuration folder of the program. */
    static QString defaultPath();

    const QString& path() const { return m_path; }

    Snapshot read() override;
    WriteResult write(const KvChanges& changes, WriteMode mode, KvEntries& merged) override;

private:
    Snapshot readUnlocked() const;
    bool writeFile(const KvEntries& entries);

    QString m_path;
    ReplaceFile m_replace;
};

} // namespace kolibra
