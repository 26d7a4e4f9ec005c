/*
 * Plays the analysis table's part towards a real main window, with no table window open. A
 * recording callback stands in for the opener, and events emitted on the bus stand for what the
 * table would send. The test then watches the window's action state, its metadata requests and its
 * explorer for the effect of each event. The steps build on one another, so their order matters.
 */
#include "audio/FakeAudioFiles.h"
#include "shell/CrossWindowEvents.h"
#include "shell/EventBus.h"
#include "shell/FakeProgramServices.h"
#include "shell/KvStore.h"
#include "shell/MemoryKvBackend.h"
#include "shell/SettingsModel.h"
#include "views/workspace/ui/MainWindow.h"
#include "views/workspace/ui/NoWindowDialogs.h"

#include <QTest>
#include <gtest/gtest.h>

namespace kolibra {
namespace {

// The main window's side of the analysis table: opening it, its open flag, and the recordings and
// directories it sends.
TEST(MainWindowTableLink, OpensTheTableFollowsItsStateAndOpensItsRecordings) {
    test::FakeAudioFiles files;
    test::FakeProgramServices services;
    // The store, settings, files, services and dialogs are declared before the window that uses
    // them, so they outlive it.
    KvStore store{std::make_unique<MemoryKvBackend>(std::make_shared<MemoryKvBackend::Disk>())};
    SettingsModel settings{store};
    test::NoWindowDialogs dialogs;
    MainWindow window{settings, files, {store, dialogs, dialogs, services}};
    EventBus bus;
    window.connectWindows(bus, store);
    std::vector<std::pair<Language, QString>> opened;
    // Only records the language and theme it is given, which must be the applied settings.
    window.setAnalysisTableOpener(
        [&](Language language, const QString& theme) { opened.emplace_back(language, theme); });

    EXPECT_TRUE(window.actions().trigger(ActionId::AnalysisTable));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].first, settings.applied().language);
    EXPECT_EQ(opened[0].second, settings.applied().theme);

    bus.emitEvent(event::analysisTableWindowState, event::windowStatePayload(true));
    // The effect is waited for, so the test does not depend on the bus delivering events
    // immediately.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.actions().state().analysisTableOpen; }));
    EXPECT_TRUE(window.actions().isHighlighted(ActionId::AnalysisTable));

    // A directory entry is not a recording; a file entry opens.
    bus.emitEvent(event::analysisTableOpenWav,
                  event::fileEntryPayload({u"night1"_qs, u"/night1"_qs, FileEntry::Kind::Directory, {}}));
    bus.emitEvent(event::analysisTableOpenWav,
                  event::fileEntryPayload(FileEntry::file(u"/night1/rec02.wav"_qs)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !files.metadataCalls.empty(); }));
    // The directory was sent before the file, so a single request, for the file's path, shows that
    // the directory started none.
    EXPECT_EQ(files.metadataCalls.size(), 1u);
    EXPECT_EQ(files.metadataCalls[0].path, u"/night1/rec02.wav"_qs);

    // The directory the table asked for is shown in the explorer.
    bus.emitEvent(event::analysisTableDirectorySelected,
                  event::fileEntryPayload({u"night2"_qs, u"/night2"_qs, FileEntry::Kind::Directory, {}}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.explorer().hasTree(); }));
    EXPECT_EQ(window.explorer().rootPath(), u"/night2"_qs);

    bus.emitEvent(event::analysisTableWindowState, event::windowStatePayload(false));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.actions().state().analysisTableOpen; }));
}

} // namespace
} // namespace kolibra
