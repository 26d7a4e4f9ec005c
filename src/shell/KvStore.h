#pragma once

#include "host/KvStoreBackend.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>
#include <optional>

namespace kolibra {

/**
 * The key-value store shared by every window of the program (one instance, passed to each). Reads
 * come from memory; writes update memory at once and reach the backend shortly after, several
 * writes together. When the stored file was damaged, the session runs on defaults and nothing is
 * written until the user saves the settings, so the damaged file stays available for rescue.
 */
class KvStore : public QObject {
    Q_OBJECT

public:
    explicit KvStore(std::unique_ptr<KvStoreBackend> backend, QObject* parent = nullptr);
    ~KvStore() override;

    std::optional<QString> getItem(const QString& key) const;
    void setItem(const QString& key, const QString& value);
    void removeItem(const QString& key);

    /** An explicit save of the user's settings: written at once, replacing a damaged store. */
    void saveSettings(const KvEntries& entries);

    /** Writes the pending changes now. */
    void flush();

    /** True while the stored file is damaged and left untouched. */
    bool isDamaged() const { return m_damaged; }

signals:
    void itemChanged(const QString& key);

private:
    void change(const QString& key, std::optional<QString> value);
    void write(KvStoreBackend::WriteMode mode);

    std::unique_ptr<KvStoreBackend> m_backend;
    KvEntries m_entries;
    KvChanges m_pending;
    QTimer m_flushTimer;
    bool m_damaged = false;
};

} // namespace kolibra
