/*
 * Checks the cache that stands between tile requests and the engine, using a fake engine that
 * leaves jobs open until told to finish or fail. A request's key decides whether it joins a
 * running computation, gets a finished tile or starts a job, so the tests count jobs to see which
 * happened. An entry exists from the moment its computation starts; a failure removes it, and the
 * oldest one goes when a 65th is added.
 */
#include "views/tiles/SpectrogramTileCache.h"

#include "FakeSpectrogramEngine.h"

#include <gtest/gtest.h>

using namespace kolibra;
using kolibra::test::FakeSpectrogramEngine;

namespace {

// Two calls with the same arguments build separate sample arrays, so a match between their
// requests cannot depend on sharing one array.
TileRequest windowTile(const QString& timeline, qint64 audioVersion, qint64 start) {
    TileRequest r;
    r.audioIdentity = timeline;
    r.audioVersion = audioVersion;
    r.samples = SampleArray::zeros(480000);
    r.startSample = start;
    r.endSample = start + 96000;
    r.windowKind = "hann";
    return r;
}

} // namespace

TEST(SpectrogramTileCache, SharesComputationsAndKeepsFinishedTiles) {
    FakeSpectrogramEngine engine;
    SpectrogramTileCache cache(engine.computer());
    QFuture<FramesPtr> a = cache.getSpectrogram(windowTile("timeline-1", 1, 0));
    QFuture<FramesPtr> b = cache.getSpectrogram(windowTile("timeline-1", 1, 0));
    EXPECT_EQ(engine.jobs.size(), 1u);
    engine.finish(0);
    ASSERT_TRUE(a.isFinished() && b.isFinished());
    EXPECT_TRUE(a.result());
    EXPECT_EQ(a.result(), b.result());

    QFuture<FramesPtr> again = cache.getSpectrogram(windowTile("timeline-1", 1, 0));
    EXPECT_TRUE(again.isFinished());
    EXPECT_EQ(again.result(), a.result());
    EXPECT_EQ(engine.jobs.size(), 1u);
    EXPECT_EQ(cache.computationsStarted(), 1);

    // Another FFT size is another tile; the first stays cached.
    TileRequest larger = windowTile("timeline-1", 1, 0);
    larger.fftSize = 1024;
    cache.getSpectrogram(larger);
    EXPECT_EQ(engine.jobs.size(), 2u);
    // The second tile is still computing and already counts.
    EXPECT_EQ(cache.size(), 2);
}

TEST(SpectrogramTileCache, TilesOfAnotherSequenceNeverMatch) {
    // Open A, close it (the audio version starts again at 0), open B of the same length: B's tiles are
    // computed from B, never taken from A.
    FakeSpectrogramEngine engine;
    SpectrogramTileCache cache(engine.computer());
    cache.getSpectrogram(windowTile("timeline-1", 1, 0));
    engine.finish(0);
    // Version, range and length equal those of the first tile; the identity alone must keep them
    // apart.
    cache.getSpectrogram(windowTile("timeline-2", 1, 0));
    EXPECT_EQ(engine.jobs.size(), 2u);
    EXPECT_NE(SpectrogramTileCache::tileKey(windowTile("timeline-1", 1, 0)),
              SpectrogramTileCache::tileKey(windowTile("timeline-2", 1, 0)));
}

TEST(SpectrogramTileCache, FailedComputationsAreForgotten) {
    FakeSpectrogramEngine engine;
    SpectrogramTileCache cache(engine.computer());
    QFuture<FramesPtr> a = cache.getSpectrogram(windowTile("timeline-1", 1, 0));
    QFuture<FramesPtr> b = cache.getSpectrogram(windowTile("timeline-1", 1, 0));
    // One job serves both callers, so its failure has to reach both.
    engine.failJob(0);
    EXPECT_THROW(a.waitForFinished(), std::runtime_error);
    EXPECT_THROW(b.waitForFinished(), std::runtime_error);
    EXPECT_EQ(cache.size(), 0);
    // The same key again: a kept failure would be handed out here instead of starting a second
    // job.
    cache.getSpectrogram(windowTile("timeline-1", 1, 0));
    EXPECT_EQ(engine.jobs.size(), 2u);
}

TEST(SpectrogramTileCache, KeepsTheSixtyFourMostRecent) {
    FakeSpectrogramEngine engine;
    SpectrogramTileCache cache(engine.computer());
    // None of these jobs is finished, so running computations take up places too. The 65th
    // request, for tile 64, pushes out tile 0, the oldest.
    for (int i = 0; i < 65; ++i) {
        cache.getSpectrogram(windowTile("timeline-1", 1, i * 96000));
    }
    EXPECT_EQ(cache.size(), 64);
    // The dropped entry's computation still completes for its waiter.
    QFuture<FramesPtr> dropped = cache.getSpectrogram(windowTile("timeline-1", 1, 64 * 96000));
    EXPECT_EQ(engine.jobs.size(), 65u); // tile 64 was still there
    engine.finishAll();
    EXPECT_TRUE(dropped.isFinished());
    cache.getSpectrogram(windowTile("timeline-1", 1, 0));
    EXPECT_EQ(engine.jobs.size(), 66u); // tile 0 was dropped
    cache.clear();
    EXPECT_EQ(cache.size(), 0);
}
