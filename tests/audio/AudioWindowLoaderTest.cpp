/*
 * Checks when AudioWindowLoader reads a new stretch of audio for the view, which stretch it picks,
 * and when it answers from its cache. The rule tests call its static functions and constants
 * directly. The others pass a view position to run(), let the wait pass, answer the logged read by
 * hand through ManualSource and look at what reached the RecordingTarget. The loader does not see
 * its own result: a test must adopt the delivered window before the next run, as the real window
 * would.
 */
#include "audio/AudioWindowLoader.h"

#include "FakeAudioFiles.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace kolibra {
namespace {

using test::rampRange;
using test::RecordingTarget;
using test::settle;

// At this rate the limit of 2,000,000 samples is reached at about 5.2 s, so it takes effect below
// the 8 s maximum and both limits can be tested.
constexpr double rate = 384000;
constexpr qint64 total = 600 * 384000; // ten minutes

/** A progressive source that logs its requests and answers them when told. */
struct ManualSource {
    struct Request {
        qint64 start;
        qint64 count;
        std::shared_ptr<QPromise<RangeResult>> promise;
    };
    AudioRangeReader reader() {
        // The reader refers to this object, so the source has to stay in place for as long as a
        // loader may call it.
        return [this](qint64 start, qint64 count) {
            requests.push_back({start, count, startedPromise<RangeResult>()});
            return requests.back().promise->future();
        };
    }
    // Fulfils request i with exactly the range it asked for, in one channel. Requests may be
    // answered late or out of order.
    void answer(std::size_t i) {
        fulfil(*requests[i].promise, rampRange(1, requests[i].start, requests[i].count));
    }
    std::vector<Request> requests;
};

class AudioWindowLoaderTest : public ::testing::Test {
protected:
    /** The preview of the first 2,000,000 samples is in memory; the view is at `viewStart`. */
    AudioWindowInputs viewAt(double viewStart, double viewDuration = 1.0) {
        // Built afresh from the fixture's key and window, so a test changes either of them between
        // runs to play a new sequence or a newly arrived window.
        AudioWindowInputs in;
        in.key = key;
        in.channels = window.channels;
        in.windowStart = window.startSample;
        in.total = total;
        in.sampleRate = rate;
        in.viewStart = viewStart;
        in.viewDuration = viewDuration;
        in.readAudioRange = source.reader();
        return in;
    }
    /** Follows the target as the window does: the window changes, the loader runs again. */
    void adoptTargetWindow() {
        window = rampRange(1, target.windows.back().start, target.windows.back().samples);
    }

    QString key = QStringLiteral("timeline-7");
    RangeResult window = rampRange(1, 0, 2'000'000);
    RecordingTarget target;
    ManualSource source;
    // Waits 20 ms instead of the default so the tests run quickly; the pauses of 40 ms in the
    // tests are twice that. It is declared after target, which it refers to.
    AudioWindowLoader loader{target, nullptr, 20};
};

TEST(AudioWindowLoaderRule, TheWantedWindowIsCentredOnTheViewAndBetween2And8Seconds) {
    struct Case {
        const char* name;
        double viewStart;
        double viewDuration;
        qint64 start;
        qint64 count;
    };
    // The window is twice the view's duration, held between 2 and 8 s and then to 2,000,000
    // samples. A 3 s view wants 6 s, or 2,304,000 samples, and gets 2,000,000, half on either side
    // of 101.5 s. Near an end the window slides inwards and keeps its size: for a view at 0 the
    // centre is sample 192,000, so the start would be negative and becomes 0.
    const Case cases[] = {
        {"1 s view: 2 s window", 100.0, 1.0, qint64(100.5 * rate) - 384000, 768000},
        {"2 s view: 4 s window", 100.0, 2.0, qint64(101 * rate) - 768000, 1'536'000},
        {"3 s view: 6 s, capped at 2,000,000 samples", 100.0, 3.0, qint64(101.5 * rate) - 1'000'000,
         2'000'000},
        {"10 s view: 8 s, capped at 2,000,000 samples", 100.0, 10.0, qint64(105 * rate) - 1'000'000,
         2'000'000},
        {"at the start", 0.0, 1.0, 0, 768000},
        {"at the end", 599.5, 1.0, total - 768000, 768000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioWindowInputs in;
        in.key = "k";
        in.total = total;
        in.sampleRate = rate;
        in.viewStart = c.viewStart;
        in.viewDuration = c.viewDuration;
        const auto w = AudioWindowLoader::wantedWindow(in);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->start, c.start);
        EXPECT_EQ(w->count, c.count);
    }
    AudioWindowInputs none;
    none.total = total;
    none.sampleRate = rate;
    EXPECT_FALSE(AudioWindowLoader::wantedWindow(none)); // no view duration

    // A window of 64 channels is one read of at most 64 MiB of samples: a quarter of a million frames.
    AudioWindowInputs wide;
    wide.key = "k";
    wide.total = total;
    wide.sampleRate = rate;
    wide.viewStart = 100.0;
    wide.viewDuration = 1.0;
    // Only the number of channels matters here, so ten samples each are enough.
    wide.channels.assign(64, SampleArray(std::vector<float>(10)));
    const auto w = AudioWindowLoader::wantedWindow(wide);
    ASSERT_TRUE(w);
    // 64 MiB shared by 64 channels of 4-byte samples is 67,108,864 / 256 = 262,144 frames, less
    // than the 768,000 that a 1 s view would otherwise get.
    EXPECT_EQ(w->count, 262'144);
    EXPECT_EQ(w->start, qint64(100.5 * rate) - 131'072);
}

// The fixture passes its own wait, so a changed default would go unnoticed by the tests below.
TEST(AudioWindowLoaderRule, WaitsAndCachesAsTheSequenceNeeds) {
    EXPECT_EQ(AudioWindowLoader::defaultWaitMs, 180);
    EXPECT_EQ(AudioWindowLoader::cacheEntries, 16);
    EXPECT_EQ(AudioWindowLoader::cacheBytes, 64LL * 1024 * 1024);
}

TEST_F(AudioWindowLoaderTest, DoesNothingWhileTheViewCentreIsInTheWindow) {
    // The view's centre is 2.5 s, sample 960,000, well inside the 2,000,000 in memory.
    loader.run(viewAt(2.0));
    EXPECT_FALSE(loader.isWaiting());
    settle([] { return false; }, 40);
    EXPECT_TRUE(source.requests.empty());
    EXPECT_EQ(loader.cache().size(), 1); // the preview is kept for later
}

TEST_F(AudioWindowLoaderTest, ReadsOnceTheViewHasStoppedMoving) {
    QElapsedTimer clock;
    clock.start();
    // Ten views in quick succession: each run starts the wait again and replaces the window wanted
    // before.
    for (double start = 100; start < 110; start += 1) {
        loader.run(viewAt(start));
    }
    EXPECT_TRUE(loader.isWaiting());
    EXPECT_TRUE(source.requests.empty());
    ASSERT_TRUE(settle([&] { return !source.requests.empty(); }));
    EXPECT_GE(clock.elapsed(), 20);
    // Gives reads for the earlier views time to appear, should any have been started.
    settle([] { return false; }, 40);
    ASSERT_EQ(source.requests.size(), 1u); // only the last view's window
    EXPECT_EQ(source.requests[0].start, qint64(109.5 * rate) - 384000);
    source.answer(0);
    ASSERT_TRUE(settle([&] { return !target.windows.empty(); }));
    EXPECT_EQ(target.windows.back().start, source.requests[0].start);
    EXPECT_FALSE(loader.pendingWindow());
}

TEST_F(AudioWindowLoaderTest, GoingBackUsesTheCacheWithoutReading) {
    loader.run(viewAt(300));
    ASSERT_TRUE(settle([&] { return source.requests.size() == 1; }));
    source.answer(0);
    ASSERT_TRUE(settle([&] { return target.windows.size() == 1; }));
    adoptTargetWindow();
    loader.run(viewAt(300)); // the window arrived: the loader runs again and is content

    loader.run(viewAt(1.0)); // back to the preview, which the cache kept
    ASSERT_EQ(target.windows.size(), 2u);
    // Checked without running the event loop, since a cached window is delivered during run(). The
    // cache holds samples 0 to 1,999,999, and what arrives is the wanted part of them: 768,000
    // samples around 1.5 s, not the whole preview.
    EXPECT_EQ(target.windows.back().start, qint64(1.5 * rate) - 384000);
    EXPECT_EQ(target.windows.back().samples, 768000);
    EXPECT_FALSE(loader.isWaiting());
    EXPECT_EQ(source.requests.size(), 1u);
}

TEST_F(AudioWindowLoaderTest, AnOvertakenReadIsDropped) {
    loader.run(viewAt(300));
    ASSERT_TRUE(settle([&] { return source.requests.size() == 1; }));
    loader.run(viewAt(400)); // the view moved on while the read was under way
    // The first read ends after the view has moved to 400 s. Delivering it would show audio for a
    // place the view has left.
    source.answer(0);
    ASSERT_TRUE(settle([&] { return source.requests.size() == 2; }));
    EXPECT_TRUE(target.windows.empty());
    source.answer(1);
    ASSERT_TRUE(settle([&] { return target.windows.size() == 1; }));
    EXPECT_EQ(target.windows[0].start, source.requests[1].start);
}

TEST_F(AudioWindowLoaderTest, TheSameWindowIsNotAskedForTwice) {
    loader.run(viewAt(300));
    ASSERT_TRUE(settle([&] { return source.requests.size() == 1; }));
    loader.run(viewAt(300)); // another change that wants the same window (the rate, the metadata...)
    // Twice the wait, so a second read would have been asked for by now.
    settle([] { return false; }, 40);
    EXPECT_EQ(source.requests.size(), 1u);
    source.answer(0);
    ASSERT_TRUE(settle([&] { return target.windows.size() == 1; }));
}

TEST_F(AudioWindowLoaderTest, ANewSequenceEmptiesTheCache) {
    loader.run(viewAt(1.0));
    EXPECT_EQ(loader.cache().size(), 1);
    key = QStringLiteral("timeline-8");
    // A run puts the window it is given into the cache, as the first one here did. The new
    // sequence therefore starts with no audio, or the cache would not be empty.
    window = RangeResult{};
    loader.run(viewAt(1.0));
    EXPECT_EQ(loader.cache().size(), 0);
}

TEST_F(AudioWindowLoaderTest, AFailedReadSaysSoAndKeepsTheWindow) {
    loader.run(viewAt(300));
    ASSERT_TRUE(settle([&] { return source.requests.size() == 1; }));
    reject(*source.requests[0].promise, std::make_exception_ptr(HostFailure("Input/output error")));
    ASSERT_TRUE(settle([&] { return !target.errors.empty(); }));
    EXPECT_EQ(target.errors, (std::vector<QString>{"error.loadWavRange"}));
    EXPECT_TRUE(target.windows.empty());
    // The failed request no longer counts as pending, so it does not stand in the way of later
    // ones.
    EXPECT_FALSE(loader.pendingWindow());
}

} // namespace
} // namespace kolibra
