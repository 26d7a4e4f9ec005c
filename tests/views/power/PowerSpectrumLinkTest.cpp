/*
 * Drives a PowerSpectrumLink through the event bus, the view and direct calls, and checks what it
 * computes, publishes, stores and asks of the window host. A test normally loads samples with
 * openStereo, opens the window by an event or by open(), and waits for idle before it looks at a
 * result. The fixture's recorder collects the published curves, loading states and language or
 * theme pushes in the order they arrive, so the lists show both how often and in what sequence the
 * link spoke. Expected curves come from computePowerSpectrum itself, so the comparisons test which
 * samples and settings the link chose, not the transform.
 */
#include "views/power/PowerSpectrumLink.h"

#include "audio/AudioDocument.h"
#include "shell/CrossWindowEvents.h"
#include "shell/EventBus.h"
#include "shell/KvStore.h"
#include "shell/MemoryKvBackend.h"
#include "shell/SettingsModel.h"
#include "shell/StorageKeys.h"
#include "views/navigation/ViewState.h"
#include "views/power/PowerSpectrumPayload.h"
#include "views/power/PowerWindowHost.h"
#include "views/spectral/SpectralEngine.h"

#include <QTest>
#include <gtest/gtest.h>

namespace kolibra {
namespace {

// Stands in for the real window. Creating and closing flip exists, so a second open() in the same
// test takes the raise path instead of creating again.
struct FakeWindowHost : PowerWindowHost {
    bool exists = false;
    int raised = 0;
    std::vector<WindowArguments> created;
    int closed = 0;
    /** The store a new window reads, and the loading flag it read there. */
    const KvStore* store = nullptr;
    std::optional<QString> loadingWhenCreated;

    bool powerWindowExists() const override { return exists; }
    bool bringPowerWindowToFront() override {
        // Counts a raise only if there was a window to raise, so a failed attempt leaves the
        // counter alone.
        raised += exists ? 1 : 0;
        return exists;
    }
    void createPowerWindow(const WindowArguments& arguments) override {
        created.push_back(arguments);
        exists = true;
        // Reads the flag at the very moment of creation. A test can thus prove that the link
        // stored it before asking for the window, which a look at the store afterwards could not
        // show.
        if (store) {
            loadingWhenCreated = store->getItem(storageKey::powerSpectrumLoading);
        }
    }
    void closePowerWindow() override {
        ++closed;
        exists = false;
    }
};

// The frequency is given relative to the sample rate: 40 kHz at 384 kHz is 40000 / 384000, about
// 0.104 cycles per sample.
SampleArray sine(qsizetype count, double cyclesPerSample, float amplitude) {
    std::vector<float> samples(static_cast<std::size_t>(count));
    for (qsizetype i = 0; i < count; ++i) {
        samples[std::size_t(i)] = amplitude * float(std::sin(2 * M_PI * cyclesPerSample * double(i)));
    }
    return SampleArray(std::move(samples));
}

class PowerSpectrumLinkTest : public ::testing::Test {
protected:
    // At this rate a 512-point transform covers 512 / 384000 = 1.333 ms and its bins lie 750 Hz
    // apart; the intervals and tolerances below follow from that.
    static constexpr double rate = 384000;

    // The body runs after all members are built, so the host and recorder declared further down
    // can be used here. Language and theme changes share one list, which lets a test check their
    // order.
    PowerSpectrumLinkTest() {
        link.setWindowHost(&host);
        bus.listen(event::powerSpectrumUpdate, &recorder,
                   [this](const QJsonValue& json) { updates.push_back(*readPowerSpectrumPayload(json)); });
        bus.listen(event::powerSpectrumLoadingState, &recorder,
                   [this](const QJsonValue& json) { loading.push_back(*event::readLoading(json)); });
        bus.listen(event::languageChanged, &recorder,
                   [this](const QJsonValue& json) { pushed.push_back(json); });
        bus.listen(event::themeChanged, &recorder,
                   [this](const QJsonValue& json) { pushed.push_back(json); });
    }

    // A complete stereo sequence: 40 kHz on the left, 100 kHz on the right.
    void openStereo(qsizetype count) {
        document.setSampleRate(rate);
        document.setDuration(double(count) / rate);
        document.setChannels({sine(count, 40000 / rate, 0.5f), sine(count, 100000 / rate, 0.25f)}, 0);
        settings.setAudioInterpretation(rate, 1);
        view.setSequence(double(count) / rate, rate);
        view.dispatch(viewport_action::SetFrequencies{0, rate / 2});
    }

    // Plays the window's part in the exchange. The event loop runs before returning so that a
    // queued delivery has reached the link when the test goes on.
    void announceWindow(bool open) {
        bus.emitEvent(event::powerSpectrumWindowState, event::windowStatePayload(open));
        QCoreApplication::processEvents();
    }

    // Idle means that nothing is counted as running and the last loading event was false. The list
    // is tested for emptiness first because back() needs an element. It is not cleared between
    // calls, so on a later wait its last false may be an old one and the count is what holds the
    // wait. The final event run delivers updates still queued.
    void waitForIdle() {
        // A whole second of stereo takes seconds under the sanitizers, longer still beside another suite.
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return link.loadingCount() == 0 && !loading.empty() && !loading.back(); }, 30000));
        QCoreApplication::processEvents();
    }

    // Uses the same function and a Hann window, so equal input gives equal output and the tests
    // can compare decibels exactly.
    std::vector<PowerSpectrumPoint> expectedCurve(std::vector<float> samples, int size) {
        PowerSpectrumRequest request{0, std::move(samples), rate, size, QStringLiteral("hann")};
        return computePowerSpectrum(request);
    }

    // Returns the index of the first of equally loud points, and 0 for an empty curve.
    static std::size_t peakBin(const std::vector<PowerSpectrumPoint>& points) {
        return std::size_t(std::max_element(points.begin(), points.end(),
                                            [](auto& a, auto& b) { return a.decibels < b.decibels; }) -
                           points.begin());
    }

    KvStore store{std::make_unique<MemoryKvBackend>(std::make_shared<MemoryKvBackend::Disk>())};
    SettingsModel settings{store};
    // The range reader returns an empty future, since openStereo hands the document its samples
    // directly.
    AudioDocument document{[](const QString&, qint64, qint64) { return QFuture<RangeResult>(); }};
    ViewState view;
    SpectralEngine engine{1};
    EventBus bus;
    FakeWindowHost host;
    // Declared after every object it is built from and after the host, so it is destroyed before
    // them.
    PowerSpectrumLink link{document, view, settings, engine, bus, store};
    QObject recorder;
    std::vector<PowerSpectrumPayload> updates;
    std::vector<bool> loading;
    std::vector<QJsonValue> pushed;
};

TEST_F(PowerSpectrumLinkTest, NothingIsComputedWhileTheWindowIsClosed) {
    // 400,000 samples last about 1.04 s, so the selection below lies inside the audio and would be
    // worth computing if the window were open.
    openStereo(400'000);
    view.dispatch(selection_action::SetRange{TemporalSelection{0.1, 0.9, std::nullopt, {}, {}}});
    // Gives a computation started by mistake time to show up before the lists are checked for
    // being empty.
    QTest::qWait(50);
    EXPECT_EQ(link.loadingCount(), 0);
    EXPECT_TRUE(loading.empty());
    EXPECT_TRUE(updates.empty());
    EXPECT_FALSE(store.getItem(storageKey::powerSpectrum));
}

TEST_F(PowerSpectrumLinkTest, AnOpenWindowGetsTheMeanOfBothChannelsOverTheWholeSequenceStoredAndSent) {
    openStereo(100'000);
    announceWindow(true);
    EXPECT_TRUE(link.isOpen());
    waitForIdle();
    // One true and one false mean that opening led to a single loading period.
    ASSERT_EQ(loading, (std::vector<bool>{true, false}));
    ASSERT_EQ(updates.size(), 1u);
    const PowerSpectrumPayload& payload = updates.front();

    std::vector<float> mean(100'000);
    for (std::size_t i = 0; i < mean.size(); ++i) {
        // The sum is taken in double and narrowed to float once, at the end. Another rounding
        // order could change the last bits and fail the exact comparison below.
        mean[i] = float((double(document.state().channels[0][qsizetype(i)]) +
                         document.state().channels[1][qsizetype(i)]) /
                        2);
    }
    const auto expected = expectedCurve(mean, 512);
    ASSERT_EQ(payload.values.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
        ASSERT_EQ(payload.values[k].decibels, expected[k].decibels) << k;
    }
    // 100,000 samples / 384,000 Hz = 0.260417 s, shown with five decimals.
    EXPECT_EQ(payload.interval, QStringLiteral("00:00.00000 — 00:00.26042"));
    EXPECT_EQ(payload.frequencyMax, rate / 2);
    EXPECT_EQ(payload.settings.fftSize, 512);
    EXPECT_EQ(parsePowerSpectrumPayload(*store.getItem(storageKey::powerSpectrum)), payload);
    EXPECT_EQ(store.getItem(storageKey::powerSpectrumLoading), QStringLiteral("false"));
}

TEST_F(PowerSpectrumLinkTest, ASelectionOfChannelOneAnalysesThatChannelAlone) {
    openStereo(100'000);
    announceWindow(true);
    waitForIdle();
    view.dispatch(selection_action::SetRange{TemporalSelection{0.05, 0.15, 1, {}, {}}});
    waitForIdle();
    const auto& payload = updates.back();
    // The selection in samples: it starts at 0.05 * 384000 = 19200 and is 0.1 * 384000 = 38400
    // long.
    const SampleArray right = document.state().channels[1].mid(19200, 38400);
    const auto expected = expectedCurve({right.begin(), right.end()}, 512);
    for (std::size_t k = 0; k < expected.size(); ++k) {
        ASSERT_EQ(payload.values[k].decibels, expected[k].decibels) << k;
    }
    // The right channel holds the 100 kHz tone, which falls between bins 133 (99,750 Hz) and 134
    // (100,500 Hz), so one bin of tolerance is needed. A peak near 40 kHz would mean the left
    // channel was used.
    EXPECT_NEAR(payload.values[peakBin(payload.values)].frequency, 100000, rate / 512);
}

TEST_F(PowerSpectrumLinkTest, ClickSelectsOneTransformLengthMovedBackAtTheEnd) {
    openStereo(384'000); // one second
    announceWindow(true);
    waitForIdle();
    // At 0.25 s the 1.333 ms selection fits. From 0.9995 s it would end at 1.00083 s, past the
    // audio, so it is moved back to start at 0.998667 s and keeps its full length; a click on the
    // very end gives the same range.
    const struct {
        double click;
        double start;
    } cases[] = {{0.25, 0.25}, {0.9995, 1.0 - 512 / rate}, {1.0, 1.0 - 512 / rate}};
    for (const auto& c : cases) {
        ASSERT_TRUE(link.selectAtClick(c.click, 1));
        const auto& selection = view.selection().temporalSelection;
        ASSERT_TRUE(selection);
        EXPECT_DOUBLE_EQ(selection->start, c.start) << c.click;
        EXPECT_DOUBLE_EQ(selection->end, c.start + 512 / rate) << c.click;
        EXPECT_EQ(selection->channel, 1);
        EXPECT_FALSE(view.selection().selectionMarker);
        waitForIdle();
    }
    EXPECT_EQ(updates.back().interval, QStringLiteral("00:00.99867 — 00:01.00000"));
}

TEST_F(PowerSpectrumLinkTest, AClickWithTheWindowClosedIsLeftToTheView) {
    openStereo(38'400);
    // False tells the caller that the click was not used, and the selection stays unset.
    EXPECT_FALSE(link.selectAtClick(0.05, 0));
    EXPECT_FALSE(view.selection().temporalSelection);
}

TEST_F(PowerSpectrumLinkTest, AnFftSizeFromTheWindowResizesTheAutomaticSelectionAndRecomputes) {
    openStereo(384'000);
    announceWindow(true);
    waitForIdle();
    // A selection made by a click counts as automatic, so it follows the transform size: from 512
    // to 2048 samples, or 1.333 to 5.333 ms. The test below on a user's own selection shows the
    // opposite case.
    link.selectAtClick(0.5, 0);
    waitForIdle();
    bus.emitEvent(event::powerSpectrumFftSizeChanged, event::fftSizePayload(2048));
    QCoreApplication::processEvents();
    waitForIdle();
    EXPECT_EQ(link.fftOverride(), 2048);
    EXPECT_NEAR(view.selection().temporalSelection->end - view.selection().temporalSelection->start,
                2048 / rate, 1e-12);
    EXPECT_EQ(updates.back().settings.fftSize, 2048);
    // A transform of 2048 gives half as many points.
    EXPECT_EQ(updates.back().values.size(), 1024u);

    // A size that is not a transform size changes nothing; closing the window forgets the override.
    bus.emitEvent(event::powerSpectrumFftSizeChanged, event::fftSizePayload(1000));
    QCoreApplication::processEvents();
    EXPECT_EQ(link.fftOverride(), 2048);
    announceWindow(false);
    EXPECT_FALSE(link.isOpen());
    EXPECT_FALSE(link.fftOverride());
}

TEST_F(PowerSpectrumLinkTest, AUserSelectionIsNotResizedByAnFftChange) {
    openStereo(384'000);
    announceWindow(true);
    waitForIdle();
    // Far longer than either transform size, and set through the view rather than by a click, so
    // the link must leave it alone while still recomputing the curve at 1024.
    const TemporalSelection chosen{0.1, 0.2, std::nullopt, {}, {}};
    view.dispatch(selection_action::SetRange{chosen});
    waitForIdle();
    bus.emitEvent(event::powerSpectrumFftSizeChanged, event::fftSizePayload(1024));
    QCoreApplication::processEvents();
    waitForIdle();
    EXPECT_EQ(view.selection().temporalSelection, chosen);
    EXPECT_EQ(updates.back().settings.fftSize, 1024);
}

TEST_F(PowerSpectrumLinkTest, ClosingTheWindowDropsTheComputationInFlight) {
    openStereo(3'000'000); // two pieces
    announceWindow(true);
    announceWindow(false);
    // Waits on the count alone, because a dropped computation must still be taken off it although
    // it publishes nothing. The short wait after it would let a late result arrive.
    ASSERT_TRUE(QTest::qWaitFor([this] { return link.loadingCount() == 0; }));
    QTest::qWait(20);
    EXPECT_TRUE(updates.empty());
}

TEST_F(PowerSpectrumLinkTest, OnlyTheNewestOfSeveralChangesPublishes) {
    openStereo(3'000'000);
    announceWindow(true);
    // Ends at 3, 4 and 5 ms, sent without running the event loop in between, while the whole
    // sequence is already being analysed. Just the 5 ms range may be published.
    for (double end : {3.0, 4.0, 5.0}) {
        view.dispatch(selection_action::SetRange{TemporalSelection{0, end / 1000, std::nullopt, {}, {}}});
    }
    waitForIdle();
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates.front().interval, QStringLiteral("00:00.00000 — 00:00.00500"));
    // Replacing a computation does not switch the loading state off and on again: the overlapping
    // ones share one true and one false.
    EXPECT_EQ(loading, (std::vector<bool>{true, false}));
}

TEST_F(PowerSpectrumLinkTest, OpeningSelectsAtTheMarkerAndCreatesOrRaisesTheWindow) {
    openStereo(384'000);
    view.dispatch(selection_action::SetChannel{1});
    view.dispatch(selection_action::SetMarker{0.5});
    link.open();
    ASSERT_EQ(host.created.size(), 1u);
    const WindowArguments& created = host.created.front();
    EXPECT_EQ(created.page, WindowKind::PowerSpectrum);
    EXPECT_EQ(created.fftSize, 512);
    EXPECT_EQ(created.theme, QStringLiteral("auto"));
    // No window has announced itself in this test; open() alone makes the link count as open.
    EXPECT_TRUE(link.isOpen());
    // The marker at 0.5 s becomes a range of one transform length, 0.5 to 0.501333 s, on the
    // selected channel.
    EXPECT_EQ(view.selection().temporalSelection, (TemporalSelection{0.5, 0.5 + 512 / rate, 1, {}, {}}));

    // Already open: raised, given the main window's language and theme, and computed at once.
    link.open();
    EXPECT_EQ(host.raised, 1);
    EXPECT_EQ(host.created.size(), 1u);
    waitForIdle();
    ASSERT_EQ(pushed.size(), 2u);
    EXPECT_EQ(pushed[0], QJsonValue(QStringLiteral("en")));
    EXPECT_EQ(pushed[1], QJsonValue(QStringLiteral("auto")));
    // Calling open() twice still publishes one curve.
    EXPECT_EQ(updates.size(), 1u);

    link.toggle();
    EXPECT_EQ(host.closed, 1);
    EXPECT_FALSE(link.isOpen());
}

TEST_F(PowerSpectrumLinkTest, OpeningComputesAtOnceSoTheNewWindowNeverShowsAStaleCurve) {
    openStereo(384'000);
    // A curve stored for another file or selection, and no computation running.
    store.setItem(storageKey::powerSpectrum, QStringLiteral("{\"stale\":true}"));
    // Starts from false so that a true seen at creation can only have been written by open().
    store.setItem(storageKey::powerSpectrumLoading, QStringLiteral("false"));
    host.store = &store;
    view.dispatch(selection_action::SetRange{TemporalSelection{0.25, 0.5, std::nullopt, {}, {}}});
    link.open();
    ASSERT_EQ(host.created.size(), 1u);
    EXPECT_EQ(host.loadingWhenCreated, QStringLiteral("true")) << "the window starts with the notice";
    // The window announces itself: the computation already running serves it, none is started again.
    announceWindow(true);
    waitForIdle();
    // A second computation, started when the window announced itself, would have to show up here
    // or in the number of updates.
    EXPECT_EQ(loading, (std::vector<bool>{true, false}));
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates.front().interval, QStringLiteral("00:00.25000 — 00:00.50000"));
    // Opened from elsewhere (the window restored by itself), it is served at once.
    announceWindow(false);
    announceWindow(true);
    waitForIdle();
    EXPECT_EQ(updates.size(), 2u);
}

TEST_F(PowerSpectrumLinkTest, NothingOpensWithoutSamples) {
    // No audio was loaded, so open() neither creates a window nor marks the link as open.
    link.open();
    EXPECT_TRUE(host.created.empty());
    EXPECT_FALSE(link.isOpen());
}

} // namespace
} // namespace kolibra
