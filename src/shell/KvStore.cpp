#include "shell/KvStore.h"

#include <QLoggingCategory>

namespace kolibra {

Q_LOGGING_CATEGORY(lcKvStore, "kolibra.shell.kvstore")

namespace {

// Short enough that little is lost in a crash, long enough to merge a drag's worth of writes.
constexpr int flushDelayMs = 250;

} // namespace

KvStore::KvStore(std::unique_ptr<KvStoreBackend> backend, QObject* parent)
    : QObject(parent), m_backend(std::move(backend)) {
    KvStoreBackend::Snapshot snapshot = m_backend->read();
    m_entries = std::move(snapshot.entries);
    m_damaged = snapshot.damaged;
    if (m_damaged) {
        qCWarning(lcKvStore)
            << "The stored settings could not be read; defaults are used and the store is kept "
               "until the settings are saved again.";
    }
    m_flushTimer.setSingleShot(true);
    m_flushTimer.setInterval(flushDelayMs);
    connect(&m_flushTimer, &QTimer::timeout, this, &KvStore::flush);
}

KvStore::~KvStore() {
    flush();
}

std::optional<QString> KvStore::getItem(const QString& key) const {
    const auto it = m_entries.constFind(key);
    if (it == m_entries.cend()) {
        return std::nullopt;
    }
    return it.value();
}

void KvStore::setItem(const QString& key, const QString& value) {
    change(key, value);
}

void KvStore::removeItem(const QString& key) {
    change(key, std::nullopt);
}

void KvStore::change(const QString& key, std::optional<QString> value) {
    if (value) {
        m_entries.insert(key, *value);
    } else {
        m_entries.remove(key);
    }
    m_pending.insert(key, std::move(value));
    if (!m_flushTimer.isActive()) {
        m_flushTimer.start();
    }
    emit itemChanged(key);
}

void KvStore::saveSettings(const KvEntries& entries) {
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        m_entries.insert(it.key(), it.value());
        m_pending.insert(it.key(), it.value());
    }
    if (m_damaged) {
        // The damaged file is given up: everything this session knows replaces it.
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            m_pending.insert(it.key(), it.value());
        }
    }
    write(KvStoreBackend::WriteMode::ReplaceDamaged);
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        emit itemChanged(it.key());
    }
}

void KvStore::flush() {
    write(KvStoreBackend::WriteMode::KeepDamaged);
}

void KvStore::write(KvStoreBackend::WriteMode mode) {
    m_flushTimer.stop();
    if (m_pending.isEmpty() || (m_damaged && mode == KvStoreBackend::WriteMode::KeepDamaged)) {
        return; // while damaged, changes live in memory only
    }
    KvEntries merged;
    switch (m_backend->write(m_pending, mode, merged)) {
    case KvStoreBackend::WriteResult::Written:
        m_pending.clear();
        m_damaged = false;
        // Keys written meanwhile by another running instance become visible too.
        m_entries = std::move(merged);
        break;
    case KvStoreBackend::WriteResult::Damaged:
        qCWarning(lcKvStore)
            << "The store became unreadable; keeping changes in memory until the settings are saved.";
        m_damaged = true;
        break;
    case KvStoreBackend::WriteResult::Failed:
        // Kept pending: the next write tries them again along with its own.
        qCWarning(lcKvStore) << "Unable to write the store.";
        break;
    }
}

} // namespace kolibra
