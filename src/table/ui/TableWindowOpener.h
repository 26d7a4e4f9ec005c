#pragma once

#include "shell/Language.h"

#include <QString>

namespace kolibra {

class EventBus;
class KvStore;
class RecordingChunkAccess;
class TableFileAccess;
class WindowRegistry;

/** Opens the analysis table window from the main window, or brings it back with the current look. */
class TableWindowOpener {
public:
    TableWindowOpener(WindowRegistry& windows, EventBus& bus, KvStore& store, TableFileAccess& files,
                      RecordingChunkAccess& recordings)
        : m_windows(windows), m_bus(bus), m_store(store), m_files(files), m_recordings(recordings) {}

    /** Brings an existing table to the front and sends it the language and theme, or makes it with them. */
    void open(Language language, const QString& theme);

private:
    WindowRegistry& m_windows;
    EventBus& m_bus;
    KvStore& m_store;
    TableFileAccess& m_files;
    RecordingChunkAccess& m_recordings;
};

} // namespace kolibra
