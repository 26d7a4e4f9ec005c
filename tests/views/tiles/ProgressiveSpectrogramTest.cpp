/*
 * Drives a progressive spectrogram with a fake engine whose jobs stay open until a test finishes
 * or fails them, so the order of tiles and runs can be observed. Inputs become a plan of
 * 96000-sample tiles; a tile's audio comes from the source or the decoded window, is computed by a
 * runner, and the result joins its lane. Counting engine jobs, source reads and signals tells a
 * cache hit from fresh work. After setInputs the event loop has to be pumped before jobs and reads
 * are checked.
 */
#include "views/tiles/ProgressiveSpectrogram.h"

#include "FakeSpectrogramEngine.h"

#include <QCoreApplication>
#include <QPromise>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace kolibra;
using kolibra::test::FakeSpectrogramEngine;

namespace {

constexpr double rate = 48000;

/** A ten-minute mono file of which 30 s are decoded; the source answers at once and counts its reads. */
struct LongFile {
    int reads = 0;
    int channels = 1;

    // The lane holds 1,440,000 of 28,800,000 samples, so the decoded window cannot stand for the
    // whole file and tiles are read through the source, even for a view at 10 s that lies inside
    // the decoded part.
    SpectrogramInputs inputs(double viewStart, double viewDuration) const {
        SpectrogramInputs in;
        in.activeFilePath = "/rec/long.wav";
        in.audioSourceKey = "timeline-3";
        in.hasProgressiveSource = true;
        in.sampleRate = rate;
        in.totalSamples = qint64(rate * 600);
        in.viewStart = viewStart;
        in.viewDuration = viewDuration;
        in.lanes = {{0, SampleArray::zeros(qint64(rate * 30))}};
        in.fftSize = 512;
        in.windowKind = "hann";
        return in;
    }

    // The reader keeps a pointer to this object, so the LongFile must outlive the spectrogram it
    // is given to; channels is looked up at the time of the read.
    AudioRangeReader source() {
        return [this](qint64 start, qint64 count) {
            ++reads;
            RangeResult r;
            for (int c = 0; c < channels; ++c) {
                r.channels.push_back(SampleArray::zeros(count));
            }
            r.startSample = start;
            r.sampleCount = count;
            return QtFuture::makeReadyFuture(r);
        };
    }
};

// Keeps the lane's own tile order, so a comparison also checks that tiles are sorted by position
// and not by completion.
std::vector<qint64> starts(const LaneSpectrogram& lane) {
    std::vector<qint64> out;
    for (const SpectrogramTile& tile : lane.tiles) {
        out.push_back(tile.startSample);
    }
    return out;
}

} // namespace

TEST(ProgressiveSpectrogram, ComputesTilesLeftToRightWithPRunners) {
    FakeSpectrogramEngine engine;
    LongFile file;
    ProgressiveSpectrogram spectrogram(engine.computer(), 2);
    // View [10 s, 11 s] is samples 480000 to 528000, all inside tile 480000; one tile of padding
    // on each side adds 384000 and 576000.
    spectrogram.setInputs(file.inputs(10, 1), file.source());
    kolibra::test::pump();

    ASSERT_EQ(spectrogram.spectrograms().size(), 1u);
    EXPECT_TRUE(spectrogram.spectrograms()[0].tiles.empty());
    EXPECT_DOUBLE_EQ(spectrogram.spectrograms()[0].viewStart, 10);
    EXPECT_FALSE(spectrogram.hasFirstSpectrogramTile());
    // Two runners: the first two tiles are computing, the third waits.
    ASSERT_EQ(engine.jobs.size(), 2u);
    EXPECT_EQ(engine.jobs[0].startSample, 384000);
    EXPECT_EQ(engine.jobs[1].startSample, 480000);
    // Each tile reads its own range widened by N, through the progressive source.
    EXPECT_EQ(engine.jobs[0].channelStartSample, 384000 - 512);
    EXPECT_EQ(engine.jobs[0].channelLength, 96000 + 1024);
    // One second across 1000 pixels is 48 samples per pixel, and that is the hop: 100 * (1 - 48 /
    // 512) = 90.625 percent.
    EXPECT_NEAR(engine.jobs[0].overlap, 100 * (1 - rate / 1000 / 512), 1e-9);

    // Finishing the second job first shows that a tile is published without waiting for its left
    // neighbour, and that the freed runner takes the third tile.
    engine.finish(1);
    EXPECT_TRUE(spectrogram.hasFirstSpectrogramTile());
    EXPECT_EQ(starts(spectrogram.spectrograms()[0]), std::vector<qint64>{480000});
    ASSERT_EQ(engine.jobs.size(), 3u);
    EXPECT_EQ(engine.jobs[2].startSample, 576000);
    engine.finishAll();
    EXPECT_EQ(starts(spectrogram.spectrograms()[0]), (std::vector<qint64>{384000, 480000, 576000}));
    EXPECT_EQ(spectrogram.spectrograms()[0].tiles.back().endSample, 672000);
}

TEST(ProgressiveSpectrogram, ReturningToAViewUsesOnlyTheCaches) {
    FakeSpectrogramEngine engine;
    LongFile file;
    ProgressiveSpectrogram spectrogram(engine.computer(), 1);
    spectrogram.setInputs(file.inputs(10, 1), file.source());
    kolibra::test::pump();
    engine.finishAll();
    spectrogram.setInputs(file.inputs(100, 1), file.source());
    kolibra::test::pump();
    engine.finishAll();
    // The two views share no tile: the first set starts at 384000, the second at 4800000 - 96000 =
    // 4704000. A rise in either count during the return would mean that a tile or its audio was
    // not reused.
    const std::size_t jobs = engine.jobs.size();
    const int reads = file.reads;

    QSignalSpy published(&spectrogram, &ProgressiveSpectrogram::spectrogramsChanged);
    spectrogram.setInputs(file.inputs(10, 1), file.source());
    kolibra::test::pump();
    EXPECT_EQ(engine.jobs.size(), jobs);
    EXPECT_EQ(file.reads, reads);
    EXPECT_EQ(starts(spectrogram.spectrograms()[0]), (std::vector<qint64>{384000, 480000, 576000}));
    EXPECT_TRUE(spectrogram.hasFirstSpectrogramTile());
    EXPECT_EQ(published.count(), 4); // the empty lanes, then each tile

    // Scrolling within the padded tiles computes nothing; one tile further computes only the new tile.
    spectrogram.setInputs(file.inputs(11, 1), file.source());
    kolibra::test::pump();
    EXPECT_EQ(engine.jobs.size(), jobs);
    spectrogram.setInputs(file.inputs(12, 1), file.source());
    kolibra::test::pump();
    ASSERT_EQ(engine.jobs.size(), jobs + 1);
    EXPECT_EQ(engine.jobs.back().startSample, 672000);
}

TEST(ProgressiveSpectrogram, TheNextTilesAudioIsReadWhileATileComputes) {
    FakeSpectrogramEngine engine;
    LongFile file;
    // Declared before the spectrogram because slowSource writes to it by reference. The shared
    // pointers keep the promises alive: a QPromise destroyed unfinished cancels its future.
    std::vector<std::pair<qint64, std::shared_ptr<QPromise<RangeResult>>>> pending;
    const AudioRangeReader slowSource = [&](qint64 start, qint64 count) {
        EXPECT_EQ(count, 96000 + 1024);
        auto promise = std::make_shared<QPromise<RangeResult>>();
        promise->start();
        pending.emplace_back(start, promise); // answered later, as the host would
        return promise->future();
    };
    const auto answer = [&](std::size_t i) {
        RangeResult r;
        r.channels.push_back(SampleArray::zeros(96000 + 1024));
        r.startSample = pending[i].first;
        r.sampleCount = 96000 + 1024;
        pending[i].second->addResult(r);
        pending[i].second->finish();
        kolibra::test::pump();
    };

    ProgressiveSpectrogram spectrogram(engine.computer(), 1);
    spectrogram.setInputs(file.inputs(10, 1), slowSource);
    kolibra::test::pump();
    // One runner, yet the second tile's audio is already asked for.
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[0].first, 384000 - 512);
    EXPECT_EQ(pending[1].first, 480000 - 512);
    EXPECT_TRUE(engine.jobs.empty());

    // The first answer starts the only job; the second arrives while it computes and is held,
    // because the single runner is busy. No third read goes out yet: reading ahead goes one tile
    // deep.
    answer(0);
    answer(1);
    ASSERT_EQ(engine.jobs.size(), 1u);
    EXPECT_EQ(pending.size(), 2u);
    engine.finish(0);
    // The second tile's audio was there: its computation starts at once, and the third tile's read
    // goes out as the second tile is taken.
    ASSERT_EQ(engine.jobs.size(), 2u);
    EXPECT_EQ(engine.jobs[1].startSample, 480000);
    ASSERT_EQ(pending.size(), 3u);
    EXPECT_EQ(pending[2].first, 576000 - 512);
    answer(2);
    engine.finishAll();
    EXPECT_EQ(starts(spectrogram.spectrograms()[0]), (std::vector<qint64>{384000, 480000, 576000}));
}

TEST(ProgressiveSpectrogram, SameKeyStartsNoRunAndSettingsComputeNewTiles) {
    FakeSpectrogramEngine engine;
    LongFile file;
    ProgressiveSpectrogram spectrogram(engine.computer(), 2);
    spectrogram.setInputs(file.inputs(10, 1), file.source());
    kolibra::test::pump();
    engine.finishAll();
    const quint64 run = spectrogram.runNumber();
    // Palette, threshold, contrast and band are no inputs: the same inputs start nothing.
    spectrogram.setInputs(file.inputs(10, 1), file.source());
    kolibra::test::pump();
    EXPECT_EQ(spectrogram.runNumber(), run);

    SpectrogramInputs larger = file.inputs(10, 1);
    // The FFT size is part of the run key and of the tile key, so none of the three finished tiles
    // fits and the picture starts empty. They stay cached beside the new ones: 3 + 3 = 6.
    larger.fftSize = 1024;
    spectrogram.setInputs(larger, file.source());
    kolibra::test::pump();
    EXPECT_EQ(spectrogram.runNumber(), run + 1);
    EXPECT_FALSE(spectrogram.hasFirstSpectrogramTile());
    engine.finishAll();
    EXPECT_EQ(engine.jobs.size(), 6u);
    EXPECT_EQ(spectrogram.tileCache().size(), 6);
}

TEST(ProgressiveSpectrogram, OnlyTheNewestRunPublishes) {
    FakeSpectrogramEngine engine;
    LongFile file;
    ProgressiveSpectrogram spectrogram(engine.computer(), 1);
    spectrogram.setInputs(file.inputs(10, 1), file.source());
    kolibra::test::pump();
    spectrogram.setInputs(file.inputs(300, 1), file.source());
    kolibra::test::pump();
    // Two jobs with one runner: the limit applies within a run, and the new run does not wait for
    // the job of the run it replaced.
    ASSERT_EQ(engine.jobs.size(), 2u);
    engine.finish(0); // the overtaken run's tile
    EXPECT_TRUE(spectrogram.spectrograms()[0].tiles.empty());
    EXPECT_FALSE(spectrogram.hasFirstSpectrogramTile());
    EXPECT_EQ(engine.jobs.size(), 2u); // the old run took no further task
    engine.finishAll();
    EXPECT_EQ(starts(spectrogram.spectrograms()[0]).front(), qint64(rate * 300) - 96000);
    EXPECT_DOUBLE_EQ(spectrogram.spectrograms()[0].viewStart, 300);
}

TEST(ProgressiveSpectrogram, FailureClearsThePicture) {
    FakeSpectrogramEngine engine;
    LongFile file;
    ProgressiveSpectrogram spectrogram(engine.computer(), 2);
    spectrogram.setInputs(file.inputs(10, 1), file.source());
    kolibra::test::pump();
    engine.finish(0);
    EXPECT_EQ(spectrogram.spectrograms()[0].tiles.size(), 1u);
    engine.failJob(1);
    EXPECT_TRUE(spectrogram.spectrograms().empty());
    EXPECT_FALSE(spectrogram.hasFirstSpectrogramTile());
    // finish(0) had let the third tile start, so a job of the failed run still completes here; its
    // tile must not bring the picture back.
    engine.finishAll();
    EXPECT_TRUE(spectrogram.spectrograms().empty());
}

TEST(ProgressiveSpectrogram, MissingChannelAndBlankRuns) {
    FakeSpectrogramEngine engine;
    LongFile file;
    file.channels = 0; // the source answers no channel: the tiles stay missing, quietly
    ProgressiveSpectrogram spectrogram(engine.computer(), 1);
    spectrogram.setInputs(file.inputs(10, 1), file.source());
    kolibra::test::pump();
    EXPECT_TRUE(engine.jobs.empty());
    // The lane that remains tells this apart from a failure, which empties the list of lanes.
    ASSERT_EQ(spectrogram.spectrograms().size(), 1u);
    EXPECT_TRUE(spectrogram.spectrograms()[0].tiles.empty());

    spectrogram.setInputs(file.inputs(0, 0), file.source());

    kolibra::test::pump();
    EXPECT_TRUE(spectrogram.spectrograms().empty());
}

TEST(ProgressiveSpectrogram, AudioWindowTilesOfAnotherSequenceAreNotReused) {
    // A short file fully decoded uses its audio window; after closing it the audio version restarts,
    // and a second file of the same length must not get the first one's tiles.
    FakeSpectrogramEngine engine;
    ProgressiveSpectrogram spectrogram(engine.computer(), 1);
    SpectrogramInputs first;
    first.activeFilePath = "/rec/a.wav";
    first.audioSourceKey = "timeline-1";
    first.audioVersion = 1;
    first.sampleRate = rate;
    first.totalSamples = qint64(rate * 5);
    first.viewDuration = 1;
    first.lanes = {{0, SampleArray::zeros(qint64(rate * 5))}};
    first.windowKind = "hann";
    // No source is needed, as the lane holds all 240000 samples. View [0 s, 1 s] has no tile to
    // its left, which leaves tiles 0 and 96000, hence two jobs.
    spectrogram.setInputs(first, {});
    kolibra::test::pump();
    engine.finishAll();
    EXPECT_EQ(engine.jobs.size(), 2u);

    SpectrogramInputs second = first;
    second.activeFilePath = "/rec/a.wav"; // same name in another folder would do too
    second.audioSourceKey = "timeline-2";
    spectrogram.setInputs(second, {});
    kolibra::test::pump();
    // One job more, not two: the single runner holds tile 0 unfinished while tile 96000 waits.
    EXPECT_EQ(engine.jobs.size(), 3u);
}
