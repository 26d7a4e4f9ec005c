#pragma once

#include "audio/FakeAudioFiles.h"
#include "shell/FakeProgramServices.h"
#include "shell/KvStore.h"
#include "shell/MemoryKvBackend.h"
#include "shell/SettingsModel.h"
#include "views/workspace/ui/MainWindow.h"
#include "views/workspace/ui/NoWindowDialogs.h"

namespace kolibra::test {

/** A main window over scripted files, program services and dialogs, its storage in memory. */
struct WindowUnderTest {
    FakeAudioFiles files;
    FakeProgramServices services;
    KvStore store{std::make_unique<MemoryKvBackend>(std::make_shared<MemoryKvBackend::Disk>())};
    SettingsModel settings{store};
    NoWindowDialogs dialogs;
    MainWindow window{settings, files, {store, dialogs, dialogs, services}};
};

} // namespace kolibra::test
