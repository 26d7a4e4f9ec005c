#pragma once

#include "audio/FakeAudioFiles.h"
#include "audio/OfflineAudioOutput.h"
#include "shell/FakeProgramServices.h"
#include "shell/KvStore.h"
#include "shell/MemoryKvBackend.h"
#include "shell/SettingsModel.h"
#include "views/workspace/ui/MainWindow.h"
#include "views/workspace/ui/NoWindowDialogs.h"

namespace kolibra::test {

/**
 * A main window over scripted files, program services and dialogs, its storage in memory, playing on an
 * output that renders only when the test takes its frames.
 */
struct WindowUnderTest {
    FakeAudioFiles files;
    FakeProgramServices services;
    KvStore store{std::make_unique<MemoryKvBackend>(std::make_shared<MemoryKvBackend::Disk>())};
    SettingsModel settings{store};
    NoWindowDialogs dialogs;
    std::unique_ptr<OfflineAudioOutput> ownedOutput = std::make_unique<OfflineAudioOutput>();
    OfflineAudioOutput* output = ownedOutput.get();
    MainWindow window{settings, files, {store, dialogs, dialogs, services}, nullptr, std::move(ownedOutput)};
};

} // namespace kolibra::test
