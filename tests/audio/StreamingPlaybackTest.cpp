/*
 * Plays synthetic signals through a streaming player into an offline output, which renders only
 * when a test takes frames, so timing is set by the frames taken and not by a sound card. The
 * player fetches its source in four-second chunks through a cache; those reads finish
 * asynchronously, and the tests therefore wait between starting, taking and checking. The first
 * group covers step, pitch, filtering, displayed time, pause, end and missing data. The last tests
 * drive the cache alone, with a 1,000 Hz source so that sample positions read as milliseconds.
 */
#include "PlaybackFixtures.h"
#include "audio/OfflineAudioOutput.h"
#include "audio/StreamChunkCache.h"
#include "audio/StreamingAudioPlayer.h"

#include <gtest/gtest.h>

namespace kolibra {
namespace {

using test::SignalSource;

/** A streamed player on an offline output that records what the player reports. */
struct StreamedRig {
    // The callbacks capture this, so a rig must stay where it was built.
    StreamedRig(SignalSource& signal, double outputRate = 48000.0) : output(outputRate) {
        player = std::make_unique<StreamingAudioPlayer>(
            output, PlaybackCallbacks{[this] { ++plays; }, [this] { ++pauses; }, [this] { ++ends; },
                                      [this](double t) { reportedTime = t; }});
        source = std::make_shared<const StreamedSource>(
            StreamedSource{int(1), signal.duration(), signal.reader(), signal.rate()});
        player->configure(source);
    }
    // The rate is set before the start, so the first rendered block already uses it. A failed
    // ASSERT here returns from this helper only; the calling test goes on.
    void playFrom(double seconds, double rate) {
        player->setRate(rate);
        player->playFrom(seconds);
        ASSERT_TRUE(test::waitUntil([this] { return player->active(); }));
    }

    // Declared before the player, so the player built on it is destroyed first.
    OfflineAudioOutput output;
    std::unique_ptr<StreamingAudioPlayer> player;
    StreamedSourcePtr source;
    int plays = 0;
    int pauses = 0;
    int ends = 0;
    // Negative until the player reports a time, which no real position can be.
    double reportedTime = -1.0;
};

TEST(StreamingPlayback, StepsThroughTheSourceAtSourceRateTimesRateOverOutputRate) {
    struct Case {
        double sourceRate;
        double effectiveRate;
        double step;
    };
    // 0.08: a 38,400 Hz sequence with time expansion 10 at rate 1 on a 48,000 Hz output.
    for (const Case& c : {Case{38400, 0.1, 0.08}, Case{48000, 1.0, 1.0}, Case{384000, 1.0, 8.0},
                          Case{384000, 0.1, 0.8}, Case{384000, 10.0, 80.0}}) {
        SignalSource signal({test::sine(1000, c.sourceRate, 6.0)}, c.sourceRate);
        StreamedRig rig(signal);
        rig.playFrom(0.0, c.effectiveRate);
        EXPECT_DOUBLE_EQ(rig.player->step(), c.step) << c.sourceRate << " at " << c.effectiveRate;
        // At the largest step, 80, these 16,384 frames cover 1,310,720 source samples, about 3.4 s
        // of the 6 s signal, so no case reaches the end.
        rig.output.take(4096 * 4);
        // The position waits while a chunk is missing, so it can only have moved less.
        EXPECT_NEAR(rig.player->positionSample(), 4096 * 4 * c.step, 4096 * 4 * c.step * 0.01 + 1)
            << c.sourceRate << " at " << c.effectiveRate;
    }
}

TEST(StreamingPlayback, PitchFollowsTheRate) {
    struct Case {
        double sourceRate;
        double tone;
        double effectiveRate;
        double heard;
    };
    // A 10 kHz tone slowed ten times sounds at 1 kHz; a 384 kHz recording's 2 kHz at rate 2 at 4 kHz.
    for (const Case& c : {Case{38400, 10000, 0.1, 1000}, Case{384000, 2000, 2.0, 4000}}) {
        SignalSource signal({test::sine(c.tone, c.sourceRate, 8.0)}, c.sourceRate);
        StreamedRig rig(signal);
        rig.playFrom(0.0, c.effectiveRate);
        std::vector<float> heard;
        while (heard.size() < 16384) {
            const auto more = rig.output.takeMono(4096);
            heard.insert(heard.end(), more.begin(), more.end());
            // The condition never holds; the pause lets chunk reads finish between takes.
            test::waitUntil([] { return false; }, 5);
        }
        // Leaves out the start of playback, so that the pitch is measured on the later 12,288
        // frames or more.
        heard.erase(heard.begin(), heard.begin() + 4096);
        EXPECT_NEAR(test::dominantFrequency(heard, 48000, 100, 12000), c.heard, 20);
    }
}

TEST(StreamingPlayback, UltrasoundNeverFoldsIntoTheAudibleBand) {
    // A 45 kHz call in a 384 kHz recording at rate 1: read sample by sample it would sound at 3 kHz.
    const double rate = 384000;
    SignalSource signal({test::sine(45000, rate, 3.0, 0.9)}, rate);
    StreamedRig rig(signal);
    rig.playFrom(0.0, 1.0);
    // The first 8,192 frames are thrown away, so the level is measured on steady sound and not on
    // the onset.
    rig.output.takeMono(8192);
    const std::vector<float> heard = rig.output.takeMono(24000);
    EXPECT_LT(test::loudestLevelDb(heard, 48000, 100, 20000), -60.0);

    // The audible part of the same kind of recording comes through whole.
    SignalSource tone({test::sine(5000, rate, 3.0, 0.5)}, rate);
    StreamedRig toneRig(tone);
    toneRig.playFrom(0.0, 1.0);
    toneRig.output.takeMono(8192);
    // An amplitude of 0.5 is about -6.02 dB, so the tone may lose or gain no more than half a
    // decibel on its way through.
    EXPECT_NEAR(test::levelDb(toneRig.output.takeMono(24000), 5000, 48000), 20 * std::log10(0.5), 0.5);
}

TEST(StreamingPlayback, ShowsTheTimeHeardNotTheTimeRendered) {
    SignalSource signal({test::sine(1000, 48000, 6.0)}, 48000);
    StreamedRig rig(signal);
    rig.playFrom(1.0, 1.0);
    rig.output.takeMono(1000); // renders one whole block of 4,096 frames, hands out 1,000
    // The render position is a whole block ahead, at sample 52,096 or about 1.085 s, while the
    // displayed time counts only the frames handed out, about 1.021 s.
    EXPECT_NEAR(rig.player->positionSample(), 48000 + 4096, 1e-6);
    EXPECT_NEAR(*rig.player->currentTime(), 1.0 + 1000.0 / 48000, 1e-9);
}

TEST(StreamingPlayback, ARateChangeKeepsTheDisplayedTimeContinuous) {
    SignalSource signal({test::sine(1000, 48000, 6.0)}, 48000);
    StreamedRig rig(signal);
    rig.playFrom(0.0, 1.0);
    rig.output.takeMono(10000);
    const double before = *rig.player->currentTime();
    rig.player->setRate(4.0);
    EXPECT_NEAR(*rig.player->currentTime(), before, 1e-9);
    // What was rendered before the change still plays at the old rate: the time moves on, never jumps.
    rig.output.takeMono(4800);
    const double after = *rig.player->currentTime();
    EXPECT_GT(after, before + 0.1);
    // The 4,800 frames last 0.1 s, which is 0.1 s of source at rate 1 and 0.4 s at rate 4. With
    // blocks of 4,096, 12,288 frames were rendered before the change, so 2,288 old frames play
    // first and 2,512 new ones follow: about 0.26 s, between the two bounds.
    EXPECT_LE(after, before + 0.4 + 1e-9);
}

TEST(StreamingPlayback, PauseResumesWhereTheSoundWasHeard) {
    SignalSource signal({test::sine(1000, 48000, 6.0)}, 48000);
    StreamedRig rig(signal);
    rig.playFrom(0.0, 1.0);
    rig.output.takeMono(1000);
    rig.player->pause();
    EXPECT_FALSE(rig.player->active());
    EXPECT_EQ(rig.pauses, 1);
    // Pausing drops back to what was heard, frame 1,000, and not to the end of the rendered block
    // at 4,096.
    EXPECT_NEAR(*rig.player->currentTime(), 1000.0 / 48000, 1e-9);
}

TEST(StreamingPlayback, ReachingTheEndReportsTheDurationAndStops) {
    for (double rate : {1.0, 10.0}) {
        SignalSource signal({test::sine(1000, 384000, 0.5)}, 384000);
        StreamedRig rig(signal);
        rig.playFrom(0.2, rate);
        // 0.3 s remain: 14,400 output frames at rate 1, but 1,440 at rate 10, less than one take.
        // The limit of 200 rounds turns an end that never comes into a failure instead of a hang.
        for (int i = 0; i < 200 && rig.ends == 0; ++i) {
            rig.output.takeMono(4096);
            test::waitUntil([] { return false; }, 2);
        }
        EXPECT_EQ(rig.ends, 1) << rate;
        EXPECT_FALSE(rig.player->active());
        EXPECT_DOUBLE_EQ(rig.reportedTime, 0.5);
        EXPECT_DOUBLE_EQ(*rig.player->currentTime(), 0.5);
    }
}

TEST(StreamingPlayback, MissingDataGiveSilenceAndThePositionWaits) {
    SignalSource signal({test::sine(1000, 48000, 12.0)}, 48000);
    StreamedRig rig(signal);
    rig.playFrom(3.5, 1.0);
    // Set only after playback has started, so the first chunk is already cached and just the later
    // reads are held back.
    signal.deferred = true;
    // 0.5 s left in the first chunk: the next one is asked for but does not come.
    const auto first = rig.output.takeMono(48000);
    EXPECT_GT(test::peak(first), 0.4);
    const double stuck = rig.player->positionSample();
    EXPECT_DOUBLE_EQ(stuck, 4.0 * 48000);
    EXPECT_DOUBLE_EQ(test::peak(rig.output.takeMono(8192)), 0.0);
    EXPECT_DOUBLE_EQ(rig.player->positionSample(), stuck);
    test::waitUntil([] { return false; }, 20);
    EXPECT_EQ(signal.held(), 1U) << "one read for the chunk, however many blocks asked for it";
    signal.release();
    // The released chunk must be in the cache before the next take, or that take could still be
    // silent.
    test::waitUntil([&] { return rig.player->cache().chunks().size() == 2; });
    EXPECT_GT(test::peak(rig.output.takeMono(8192)), 0.4);
    EXPECT_GT(rig.player->positionSample(), stuck);
}

TEST(StreamingPlayback, NothingPlaysWithoutAnOutputDevice) {
    SignalSource signal({test::sine(1000, 48000, 2.0)}, 48000);
    StreamedRig rig(signal);
    rig.output.setAvailable(false);
    // Calls the player directly, because the rig's own helper asserts that playback becomes
    // active.
    rig.player->playFrom(0.0);
    test::waitUntil([] { return false; }, 50);
    EXPECT_FALSE(rig.player->active());
    EXPECT_EQ(rig.plays, 0);
}

TEST(StreamChunkCache, ReadsFourSecondChunksOnAFourSecondGridAndSharesReadsInFlight) {
    SignalSource signal({std::vector<float>(48000 * 10, 0.25F)}, 1000);
    signal.deferred = true;
    StreamChunkCache cache;
    cache.setSource(signal.reader(), 1000, 480.0);
    int settled = 0;
    // Both positions lie in the chunk from 4,000 to 8,000, so the second request joins the pending
    // read and each callback is still called once.
    cache.ensureChunk(4100, [&](bool cached) { settled += cached ? 1 : 0; });
    cache.ensureChunk(7999, [&](bool cached) { settled += cached ? 1 : 0; });
    EXPECT_EQ(signal.reads, 1);
    EXPECT_EQ(cache.pendingCount(), 1);
    signal.release();
    ASSERT_TRUE(test::waitUntil([&] { return settled == 2; }));
    ASSERT_EQ(cache.chunks().size(), 1U);
    EXPECT_EQ(cache.chunks().front()->start(), 4000);
    EXPECT_EQ(cache.chunks().front()->end(), 8000);

    // With less than 1 s left in its chunk, the next one is asked for.
    cache.ensureBuffered(6900);
    EXPECT_EQ(signal.reads, 1);
    cache.ensureBuffered(7100);
    EXPECT_EQ(signal.reads, 2);
}

TEST(StreamChunkCache, DropsTheLeastRecentlyUsedChunkBeyondItsLimitAndKeepsOne) {
    SignalSource signal({std::vector<float>(100000, 0.25F)}, 1000);
    // Each chunk holds 4,000 samples, 16,000 bytes: two fit in 40,000 bytes.
    StreamChunkCache cache(nullptr, 40000);
    cache.setSource(signal.reader(), 1000, 100.0);
    // The second visit to 0 makes the chunk at 4,000 the oldest in use. Loading 8,000 would bring
    // the total to 48,000 bytes, so the chunk at 4,000 goes and 32,000 bytes remain. Waiting after
    // each request keeps the reads from overlapping and the order of use fixed.
    for (double sample : {0.0, 4000.0, 0.0, 8000.0}) {
        cache.ensureChunk(sample);
        test::waitUntil([&] { return cache.pendingCount() == 0; });
    }
    ASSERT_EQ(cache.chunks().size(), 2U);
    EXPECT_EQ(cache.chunks()[0]->start(), 0) << "used again, so kept";
    EXPECT_EQ(cache.chunks()[1]->start(), 8000);
    EXPECT_EQ(cache.cacheBytes(), 32000);

    // One chunk is far larger than this limit, yet it stays: dropping it would leave nothing to
    // play from.
    StreamChunkCache tiny(nullptr, 10);
    tiny.setSource(signal.reader(), 1000, 100.0);
    tiny.ensureChunk(0);
    test::waitUntil([&] { return tiny.pendingCount() == 0; });
    EXPECT_EQ(tiny.chunks().size(), 1U);
}

TEST(StreamChunkCache, AnswersForAnEarlierSourceAreDropped) {
    SignalSource signal({std::vector<float>(20000, 0.25F)}, 1000);
    signal.deferred = true;
    StreamChunkCache cache;
    cache.setSource(signal.reader(), 1000, 20.0);
    bool called = false;
    cache.ensureChunk(0, [&](bool) { called = true; });
    // Clearing while the read is in flight cuts off its answer: the chunk is not stored, and the
    // waiting callback is not called at all, not even with false.
    cache.clear();
    signal.release();
    // Waits out the timeout, so that a wrongly accepted answer would have time to show up.
    test::waitUntil([] { return false; }, 30);
    EXPECT_FALSE(called);
    EXPECT_TRUE(cache.chunks().empty());
}

} // namespace
} // namespace kolibra
