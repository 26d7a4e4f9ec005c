#pragma once

#include "host/KvStoreBackend.h"

#include <memory>

// A store kept in memory, shared with the test through `Disk` so that it can look at what was
// written and start a second store on the same data.
struct MemoryKvBackend : kolibra::KvStoreBackend {
    struct Disk {
        kolibra::KvEntries entries;
        bool damaged = false;
        int writes = 0;
    };

    explicit MemoryKvBackend(std::shared_ptr<Disk> disk) : m_disk(std::move(disk)) {}

    Snapshot read() override {
        return {m_disk->damaged ? kolibra::KvEntries{} : m_disk->entries, m_disk->damaged};
    }

    WriteResult write(const kolibra::KvChanges& changes, WriteMode mode,
                      kolibra::KvEntries& merged) override {
        if (m_disk->damaged && mode == WriteMode::KeepDamaged) {
            return WriteResult::Damaged;
        }
        if (m_disk->damaged) {
            m_disk->entries.clear();
            m_disk->damaged = false;
        }
        for (auto it = changes.begin(); it != changes.end(); ++it) {
            if (it.value()) {
                m_disk->entries.insert(it.key(), *it.value());
            } else {
                m_disk->entries.remove(it.key());
            }
        }
        ++m_disk->writes;
        merged = m_disk->entries;
        return WriteResult::Written;
    }

    std::shared_ptr<Disk> m_disk;
};
