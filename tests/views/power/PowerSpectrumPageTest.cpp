/*
 * Tests the page inside the power spectrum window, with the test playing the main window. The page
 * first takes its state from the shared store, then start() announces it on the bus and later
 * updates arrive as events. In the other direction it sends its window state and the chosen
 * transform size. Events are checked after running the event loop, which delivers them.
 */
#include "views/power/PowerSpectrumPage.h"

#include "shell/CrossWindowEvents.h"
#include "shell/EventBus.h"
#include "shell/KvStore.h"
#include "shell/MemoryKvBackend.h"
#include "shell/StorageKeys.h"

#include <QJsonDocument>
#include <QTest>
#include <gtest/gtest.h>

namespace kolibra {
namespace {

// The loudest point sits at 1000 Hz, the middle of the 0 to 2000 Hz band, so pointing at the
// centre of the graph must find it.
PowerSpectrumPayload payloadOf(int fftSize) {
    PowerSpectrumPayload payload;
    payload.values = {{0, -60}, {1000, -20}, {2000, -40}};
    payload.frequencyMin = 0;
    payload.frequencyMax = 2000;
    payload.interval = QStringLiteral("00:00.00000 — 00:00.00133");
    payload.settings.fftSize = fftSize;
    return payload;
}

struct PageFixture {
    std::shared_ptr<MemoryKvBackend::Disk> disk = std::make_shared<MemoryKvBackend::Disk>();
    KvStore store{std::make_unique<MemoryKvBackend>(disk)};
    EventBus bus;

    // Writes the two keys the page reads on construction, so it must be called before the page is
    // built.
    void storeResult(int fftSize, bool loading) {
        store.setItem(storageKey::powerSpectrum,
                      QString::fromUtf8(QJsonDocument(toJson(payloadOf(fftSize))).toJson()));
        store.setItem(storageKey::powerSpectrumLoading,
                      loading ? QStringLiteral("true") : QStringLiteral("false"));
    }
};

TEST(PowerSpectrumPage, StartsFromTheStoredResultOfItsOwnFftSizeOnly) {
    // Without a size in the window arguments a stored result of 512 is accepted; with one, the
    // sizes must agree. The loading flag is taken over in each case, even when the curve is
    // refused.
    const struct {
        std::optional<int> urlSize;
        int storedSize;
        bool shown;
    } cases[] = {{std::nullopt, 512, true}, {512, 512, true}, {1024, 512, false}};
    for (const auto& c : cases) {
        PageFixture f;
        f.storeResult(c.storedSize, true);
        PowerSpectrumPage page({WindowKind::PowerSpectrum, std::nullopt, std::nullopt, c.urlSize}, f.bus,
                               f.store);
        EXPECT_EQ(page.payload().has_value(), c.shown) << c.urlSize.value_or(0);
        EXPECT_TRUE(page.isLoading());
    }
    // Unreadable JSON and a flag that is neither true nor false count as nothing stored: the page
    // starts empty and not loading.
    PageFixture damaged;
    damaged.store.setItem(storageKey::powerSpectrum, QStringLiteral("{not json"));
    damaged.store.setItem(storageKey::powerSpectrumLoading, QStringLiteral("\"yes\""));
    PowerSpectrumPage page({WindowKind::PowerSpectrum, {}, {}, {}}, damaged.bus, damaged.store);
    EXPECT_FALSE(page.payload());
    EXPECT_FALSE(page.isLoading());
}

TEST(PowerSpectrumPage, FollowsTheMainWindowAndAnnouncesItself) {
    PageFixture f;
    QObject main;
    std::vector<bool> states;
    std::vector<int> sizes;
    f.bus.listen(event::powerSpectrumWindowState, &main,
                 [&](const QJsonValue& v) { states.push_back(*event::readWindowState(v)); });
    f.bus.listen(event::powerSpectrumFftSizeChanged, &main,
                 [&](const QJsonValue& v) { sizes.push_back(*event::readFftSize(v)); });
    {
        // The page lives in its own block so that its destruction falls before the final checks.
        PowerSpectrumPage page({WindowKind::PowerSpectrum, {}, {}, 1024}, f.bus, f.store);
        page.start();
        QCoreApplication::processEvents();
        EXPECT_EQ(states, std::vector<bool>{true});
        EXPECT_FALSE(page.payload());

        f.bus.emitEvent(event::powerSpectrumLoadingState, event::loadingPayload(true));
        QCoreApplication::processEvents();
        EXPECT_TRUE(page.isLoading());
        EXPECT_TRUE(page.shownPoints().empty());

        f.bus.emitEvent(event::powerSpectrumUpdate, toJson(payloadOf(512)));
        QCoreApplication::processEvents();
        // Unlike a stored result, a live update of another size is accepted: the page was opened
        // with 1024, and its selector now follows the 512 it received. The update also ends the
        // loading state without a separate event.
        ASSERT_TRUE(page.payload());
        EXPECT_FALSE(page.isLoading());
        EXPECT_EQ(page.selectorFftSize(), 512);

        page.pointAt(0.5);
        ASSERT_TRUE(page.cursor());
        EXPECT_DOUBLE_EQ(page.cursor()->frequency, 1000);
        EXPECT_DOUBLE_EQ(page.cursor()->decibels, -20);
        // The choice shows in the selector before any new curve arrives, and the cursor read from
        // the old curve is dropped.
        page.chooseFftSize(2048);
        EXPECT_FALSE(page.cursor());
        EXPECT_EQ(page.selectorFftSize(), 2048);
        page.closeRequested();
        QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(sizes, std::vector<int>{2048});
    // True comes from start(); the two false entries follow the close request and the end of the
    // page.
    EXPECT_EQ(states, (std::vector<bool>{true, false, false}));
}

} // namespace
} // namespace kolibra
