#include "views/tiles/SpectrogramTiling.h"

#include <gtest/gtest.h>

using namespace kolibra;

namespace {

SpectrogramInputs longFile(double viewStart, double viewDuration) {
    SpectrogramInputs in;
    in.activeFilePath = "/rec/long.wav";
    in.audioSourceKey = "timeline-7";
    in.hasProgressiveSource = true;
    in.sampleRate = 48000;
    in.totalSamples = 48000 * 600;
    in.viewStart = viewStart;
    in.viewDuration = viewDuration;
    in.lanes = {{0, SampleArray::zeros(48000 * 30)}, {1, SampleArray::zeros(48000 * 30)}};
    in.windowKind = "hann";
    return in;
}

std::vector<TileSpan> spans(const SpectrogramPlan& plan, int lane) {
    std::vector<TileSpan> out;
    for (const TileTask& task : plan.tasks) {
        if (task.lane == lane) {
            out.push_back(task.span);
        }
    }
    return out;
}

} // namespace

TEST(SpectrogramTiling, EffectiveOverlap) {
    struct Case {
        double duration, overlap, expected;
    };
    // W = 1000, sr = 384,000 Hz, N = 512.
    for (const Case c : {Case{10, 0, 0}, Case{1, 0, 25}, Case{0.1, 0, 92.5}, Case{0.01, 0, 95},
                         Case{1, 50, 50}, Case{0, 30, 30}}) {
        EXPECT_NEAR(effectiveOverlap(c.overlap, 1000, 384000, c.duration, 512), c.expected, 1e-9)
            << c.duration;
    }
    EXPECT_EQ(effectiveOverlap(10, 1000, 0, 1, 512), 10);
    // A box narrower than one pixel counts as one pixel.
    EXPECT_NEAR(effectiveOverlap(0, 0, 512, 0.5, 512), 50, 1e-9);
}

TEST(SpectrogramTiling, TileSizeAndGrid) {
    EXPECT_EQ(tileSamples(48000, 512), 96000);
    EXPECT_EQ(tileSamples(200, 512), 512);
    // A tile read takes the tile and one FFT length each side of every channel, within 64 MiB.
    EXPECT_EQ(tileSamples(500000, 1024, 8), 1'000'000);
    EXPECT_EQ(tileSamples(768000, 1024, 16), 1'048'576 - 2048);
    EXPECT_EQ(tileSamples(500000, 8192, 512), 32'768 - 16'384);
    EXPECT_EQ(tileSamples(500000, 8192, 65'535), 8192); // never below one FFT length

    const qint64 total = 48000 * 600;
    EXPECT_EQ(tileGrid(480000, 528000, total, 96000),
              (std::vector<TileSpan>{{384000, 480000}, {480000, 576000}, {576000, 672000}}));
    // [11.5 s, 12.5 s] straddles a boundary: four tiles.
    EXPECT_EQ(tileGrid(552000, 600000, total, 96000).size(), 4u);
    // [0 s, 1 s]: cut at the start.
    EXPECT_EQ(tileGrid(0, 48000, total, 96000), (std::vector<TileSpan>{{0, 96000}, {96000, 192000}}));
    // At the end of a sequence the last tile is shorter and nothing starts past the end.
    EXPECT_EQ(tileGrid(200000, 250000, 250000, 96000),
              (std::vector<TileSpan>{{96000, 192000}, {192000, 250000}}));
    // Relative to an audio window that starts at 1,000,000.
    EXPECT_EQ(tileGrid(0, 10, 150000, 96000, 1000000),
              (std::vector<TileSpan>{{1000000, 1096000}, {1096000, 1150000}}));
    EXPECT_TRUE(tileGrid(0, 10, 0, 96000).empty());
}

TEST(SpectrogramTiling, ProgressivePlanRunsLeftToRight) {
    const SpectrogramPlan plan = planSpectrogramRun(longFile(10, 1));
    ASSERT_EQ(plan.outcome, SpectrogramPlan::Outcome::Tiles);
    EXPECT_TRUE(plan.progressive);
    EXPECT_EQ(plan.sourceTotal, 48000 * 600);
    const std::vector<TileSpan> expected = {{384000, 480000}, {480000, 576000}, {576000, 672000}};
    EXPECT_EQ(spans(plan, 0), expected);
    EXPECT_EQ(spans(plan, 1), expected);
    ASSERT_EQ(plan.tasks.size(), 6u);
    EXPECT_EQ(plan.tasks[0].lane, 0);
    EXPECT_EQ(plan.tasks[1].lane, 1);
    EXPECT_EQ(plan.tasks[1].span.startSample, 384000);
    EXPECT_EQ(plan.tasks[2].span.startSample, 480000);
}

TEST(SpectrogramTiling, SourceChoiceAndEmptyRuns) {
    // A fully decoded file uses its audio window.
    SpectrogramInputs whole = longFile(10, 1);
    whole.totalSamples = 48000 * 30;
    SpectrogramPlan plan = planSpectrogramRun(whole);
    EXPECT_FALSE(plan.progressive);
    EXPECT_EQ(plan.tasks.size(), 6u);

    // A window that does not reach the view gives empty lanes.
    SpectrogramInputs far = longFile(100, 1);
    far.hasProgressiveSource = false;
    EXPECT_EQ(planSpectrogramRun(far).outcome, SpectrogramPlan::Outcome::EmptyLanes);
    // Without a progressive source the window's own tiles are made, at absolute indices.
    far.audioWindowStartSample = 48000 * 95;
    plan = planSpectrogramRun(far);
    EXPECT_EQ(spans(plan, 0), (std::vector<TileSpan>{{48000 * 95 + 96000 * 1, 48000 * 95 + 96000 * 2},
                                                     {48000 * 95 + 96000 * 2, 48000 * 95 + 96000 * 3},
                                                     {48000 * 95 + 96000 * 3, 48000 * 95 + 96000 * 4}}));

    for (auto change : {+[](SpectrogramInputs& in) { in.viewDuration = 0; },
                        +[](SpectrogramInputs& in) { in.showSpectrogram = false; },
                        +[](SpectrogramInputs& in) { in.lanes.clear(); },
                        +[](SpectrogramInputs& in) { in.sampleRate = 0; }}) {
        SpectrogramInputs in = longFile(10, 1);
        change(in);
        EXPECT_EQ(planSpectrogramRun(in).outcome, SpectrogramPlan::Outcome::NoLanes);
    }
}

TEST(SpectrogramTiling, RunKeyFollowsEveryInput) {
    const SpectrogramInputs base = longFile(10, 1);
    EXPECT_EQ(
        spectrogramRunKey(base).toStdString(),
        "/rec/"
        "long.wav:timeline-7:0:0:512:90.625:clean:48000:spectrogram:1:10:0:1440000,1:1440000:28800000:hann");
    SpectrogramInputs memory;
    memory.windowKind = "hann";
    EXPECT_TRUE(spectrogramRunKey(memory).startsWith("memory:source:"));

    for (auto change : {+[](SpectrogramInputs& in) { in.fftSize = 1024; },
                        +[](SpectrogramInputs& in) { in.viewStart = 10.5; },
                        +[](SpectrogramInputs& in) { in.boxWidth = 10000; }, // raises the effective overlap
                        +[](SpectrogramInputs& in) { in.audioSourceKey = "timeline-8"; },
                        +[](SpectrogramInputs& in) { in.isDirty = true; },
                        +[](SpectrogramInputs& in) { in.lanes.pop_back(); },
                        +[](SpectrogramInputs& in) { in.windowKind = "blackman"; }}) {
        SpectrogramInputs in = base;
        change(in);
        EXPECT_NE(spectrogramRunKey(in), spectrogramRunKey(base));
    }
}
