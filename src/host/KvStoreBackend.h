#pragma once

#include <QMap>
#include <QString>
#include <optional>

namespace kolibra {

/** What the persistent key-value store holds: text values by key. */
using KvEntries = QMap<QString, QString>;

/** Changes to apply to the store: a value sets the key, nullopt removes it. */
using KvChanges = QMap<QString, std::optional<QString>>;

/** Where the shared key-value store keeps its entries between runs. */
class KvStoreBackend {
public:
    /** A read store; `damaged` when it exists but could not be read or understood. */
    struct Snapshot {
        KvEntries entries;
        bool damaged = false;
    };

    /** Whether a write may replace a damaged store. Only an explicit save of the settings may. */
    enum class WriteMode { KeepDamaged, ReplaceDamaged };

    enum class WriteResult {
        Written,
        Damaged, // the store could not be read, so it was left as it is
        Failed,  // nothing was changed on disk
    };

    virtual ~KvStoreBackend() = default;

    virtual Snapshot read() = 0;

    /**
     * Applies `changes` on top of what is stored now (re-read under the store's lock, so that the
     * writes of another running instance survive) and replaces the store in one step. On success
     * `merged` receives the resulting entries.
     */
    virtual WriteResult write(const KvChanges& changes, WriteMode mode, KvEntries& merged) = 0;
};

} // namespace kolibra
