/*
 * Checks the detector on synthetic recordings whose calls are known by construction. Most tests
 * build samples, run them through detect or detectCalls and compare starts, frequencies or
 * intervals with what was placed; one feeds CallDetector directly, pushing pieces in order and
 * then calling finish. Others cover cancelling, read failures and progress. The last two tests
 * need no recording: they check the parameter rules and how the search band is cut to the sample
 * rate.
 */
#include "CallTestSupport.h"
#include "calls/CallDetector.h"

#include <cmath>

using namespace kolibra;
using namespace kolibra::test;

namespace {

// The tail drops 10 kHz and takes 1.5 ms, or a third of the call if that is shorter: 0.2 ms for a
// call of 0.6 ms, so a constant part is left in short calls too.
SyntheticCall constantCall(double start, double duration, double frequency, double snrDb) {
    SyntheticCall call;
    call.shape = CallShape::ConstantWithTail;
    call.start = start;
    call.duration = duration;
    call.startFrequency = frequency;
    call.endFrequency = frequency - 10'000;
    call.tailDuration = std::min(0.0015, duration / 3);
    call.snrDb = snrDb;
    return call;
}

SyntheticCall sweep(double start, double duration, double from, double to) {
    SyntheticCall call;
    call.shape = CallShape::HyperbolicFm;
    call.start = start;
    call.duration = duration;
    call.startFrequency = from;
    call.endFrequency = to;
    call.snrDb = 25;
    return call;
}

// Twelve sweeps of 4 ms, their starts 110 ms apart; the last begins at 0.05 + 0.11 * 11 = 1.26 s
// and fits in the 1.5 s.
std::vector<float> pass() {
    SyntheticRecording recording;
    recording.duration = 1.5;
    for (int i = 0; i < 12; ++i) {
        recording.calls.push_back(sweep(0.05 + 0.11 * i, 0.004, 90'000, 35'000));
    }
    return synthesize(recording);
}

TEST(CallDetection, PiecesOfAnySizeGiveTheSameCalls) {
    const std::vector<float> samples = pass();
    const CallDetectionInput input = inputOf(samples, 384'000);
    const std::vector<Call> whole = detect(samples, 384'000).calls;
    ASSERT_EQ(whole.size(), 12u);
    // At 384 kHz a 4 ms call is 1536 samples, so with pieces of 1000 every call crosses a border
    // between pieces. The larger size is not a round number, which puts its borders at uneven
    // places.
    for (const std::size_t piece : {std::size_t(1000), std::size_t(77'777)}) {
        CallDetector detector(input, {});
        for (std::size_t at = 0; at < samples.size(); at += piece) {
            ASSERT_TRUE(detector.push(std::span(samples).subspan(at, std::min(piece, samples.size() - at))));
        }
        const std::vector<Call> calls = detector.finish().calls;
        ASSERT_EQ(calls.size(), whole.size()) << piece;
        for (std::size_t i = 0; i < calls.size(); ++i) {
            // Exact equality is meant: the borders between pieces must leave no trace in the
            // measurements.
            EXPECT_EQ(calls[i].start, whole[i].start) << piece;
            EXPECT_EQ(calls[i].peakFrequency, whole[i].peakFrequency) << piece;
        }
    }
}

// The same samples stored at a tenth of their rate are the same calls, in real time and frequency.
TEST(CallDetection, TimeExpandedFilesAreMeasuredInRealTimeAndFrequency) {
    const std::vector<float> samples = pass();
    const CallDetectionResult real = detect(samples, 384'000);
    // The input now says 38.4 kHz and a factor of 10. Without that factor, the 90 to 35 kHz sweeps
    // would read as 9 to 3.5 kHz, below the 15 kHz where the default band begins.
    const CallDetectionResult expanded = detect(samples, 384'000, 10);
    EXPECT_EQ(expanded.interpretationFactor, 10);
    ASSERT_EQ(expanded.calls.size(), real.calls.size());
    for (std::size_t i = 0; i < real.calls.size(); ++i) {
        EXPECT_DOUBLE_EQ(expanded.calls[i].start, real.calls[i].start);
        EXPECT_DOUBLE_EQ(expanded.calls[i].peakFrequency, real.calls[i].peakFrequency);
    }
    // Read as a real-time file, the band above 19.2 kHz is gone and nothing is found.
    EXPECT_TRUE(detect(samples, 38'400).calls.empty());
}

TEST(CallDetection, IntervalsRunFromOneStartToTheNext) {
    const std::vector<Call> calls = detect(pass(), 384'000).calls;
    ASSERT_EQ(calls.size(), 12u);
    // The first call has no call before it, so its interval is empty rather than zero.
    EXPECT_FALSE(calls[0].interval);
    for (std::size_t i = 1; i < calls.size(); ++i) {
        ASSERT_TRUE(calls[i].interval);
        // From the end of one call to the next start it would be 0.106 s, which the 0.5 ms
        // tolerance rules out.
        EXPECT_NEAR(*calls[i].interval, 0.11, 0.0005);
    }
}

// One recording, and what each parameter changes in what is found. Calls: a 60 kHz call (A), a much
// louder 20 kHz call (B), a 0.6 ms call (C), two 3 ms sweeps 1 ms apart (D), and a 150 ms tone (E).
TEST(CallDetection, ParametersShapeWhatIsFound) {
    SyntheticRecording recording;
    recording.duration = 1.2;
    recording.calls = {constantCall(0.05, 0.01, 60'000, 25),   constantCall(0.2, 0.01, 20000, 45),
                       constantCall(0.35, 0.0006, 50'000, 25), sweep(0.5, 0.003, 70'000, 30'000),
                       sweep(0.504, 0.003, 70'000, 30'000),    constantCall(0.8, 0.15, 70'000, 25)};
    const std::vector<float> samples = synthesize(recording);
    const auto starts = [&](const CallDetectionParameters& parameters) {
        std::vector<int> found;
        for (const Call& call : detect(samples, recording.realRate, 1, parameters).calls) {
            // Whole milliseconds let the lists below be compared exactly, while an edge may still
            // move by a fraction of a millisecond.
            found.push_back(int(std::lround(call.start * 1000)));
        }
        return found;
    };
    struct Case {
        const char* what;
        CallDetectionParameters parameters;
        std::vector<int> starts; // ms
    };
    // Each change is made to fresh defaults, so a case differs from the first one in a single
    // parameter.
    const auto with = [](auto change) {
        CallDetectionParameters p;
        change(p);
        return p;
    };
    // A band from 30 kHz loses B at 20 kHz. A threshold of 40 dB leaves only B, placed at 45 dB,
    // as the others have 25 dB. The 1 ms pause within D is bridged by default but not with a merge
    // gap of 0.5 ms, so its second sweep appears at 504.
    const Case cases[] = {
        {"defaults: C too short, D one call, E too long", {}, {50, 200, 500}},
        {"band from 30 kHz", with([](auto& p) { p.bandMinHz = 30'000; }), {50, 500}},
        // Only the ends of D's sweeps lie in the band, more than the merge gap apart.
        {"band up to 40 kHz", with([](auto& p) { p.bandMaxHz = 40'000; }), {200, 501, 505}},
        {"threshold 40 dB", with([](auto& p) { p.thresholdDb = 40; }), {200}},
        {"minimum 0.4 ms", with([](auto& p) { p.minDurationMs = 0.4; }), {50, 200, 350, 500}},
        {"merge gap 0.5 ms", with([](auto& p) { p.mergeGapMs = 0.5; }), {50, 200, 500, 504}},
        {"maximum 200 ms", with([](auto& p) { p.maxDurationMs = 200; }), {50, 200, 500, 800}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(starts(c.parameters), c.starts) << c.what;
    }
}

TEST(CallDetection, StopsWhenCancelledAndPassesOnReadFailures) {
    const std::vector<float> samples = pass();
    const CallDetectionInput input = inputOf(samples, 384'000);
    auto cancel = std::make_shared<CancelFlag>();
    int pieces = 0;
    // The flag is set from within the first progress report. A count of one shows that detection
    // stops before it reports another piece.
    const auto cancelled = detectCalls(
        memoryReader(samples), input, {},
        [&](double) {
            ++pieces;
            cancel->cancel();
        },
        cancel);
    EXPECT_EQ(cancelled.error(), detectionCancelledText());
    EXPECT_EQ(pieces, 1);

    // The first piece is read normally and later ones fail, so the error has to come through from
    // the middle of a detection.
    const ChannelChunkReader failing = [&](qint64 start, qint64 count) -> Result<SampleArray> {
        if (start > 0) {
            return Failure{QStringLiteral("disk gone")};
        }
        return memoryReader(samples)(start, count);
    };
    EXPECT_EQ(detectCalls(failing, input, {}).error(), QStringLiteral("disk gone"));
}

TEST(CallDetection, ProgressReachesTheEnd) {
    const std::vector<float> samples = pass();
    std::vector<double> progress;
    ASSERT_TRUE(detectCalls(memoryReader(samples), inputOf(samples, 384'000), {},
                            [&](double fraction) { progress.push_back(fraction); }));
    ASSERT_GE(progress.size(), 2u);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_DOUBLE_EQ(progress.back(), 1.0);
}

TEST(CallParameters, ProblemsNameTheWrongField) {
    const auto with = [](auto change) {
        CallDetectionParameters p;
        change(p);
        return parameterProblem(p);
    };
    EXPECT_FALSE(parameterProblem({}));
    // Comparisons with NaN are false, so a check that only looks for values at or below a limit
    // would let it through.
    EXPECT_TRUE(with([](auto& p) { p.thresholdDb = std::nan(""); }));
    // The lower edge is valid by itself, but lies above the default upper edge of 150 kHz.
    EXPECT_TRUE(with([](auto& p) { p.bandMinHz = 160'000; })->contains(QStringLiteral("band")));
    EXPECT_TRUE(with([](auto& p) { p.bandMinHz = -1; })->contains(QStringLiteral("band")));
    EXPECT_TRUE(with([](auto& p) { p.thresholdDb = 0; })->contains(QStringLiteral("threshold")));
    EXPECT_TRUE(with([](auto& p) { p.minDurationMs = 0; })->contains(QStringLiteral("minimum")));
    // Longer than the default maximum duration, so no call could satisfy both limits.
    EXPECT_TRUE(with([](auto& p) { p.minDurationMs = 200; })->contains(QStringLiteral("minimum")));
    EXPECT_TRUE(with([](auto& p) { p.mergeGapMs = -1; })->contains(QStringLiteral("merge")));
    EXPECT_TRUE(with([](auto& p) { p.channel = -1; })->contains(QStringLiteral("channel")));
    // The detection refuses them with the same text.
    CallDetectionParameters wrong;
    wrong.thresholdDb = -3;
    EXPECT_EQ(detectCalls(memoryReader({}), {384'000, 1, 0, 0}, wrong).error(), *parameterProblem(wrong));
}

TEST(CallParameters, TheBandStopsAtTheInterpretedNyquistFrequency) {
    const CallDetectionParameters defaults;
    struct Case {
        double rate;
        double top;
    };
    // Half of 384 kHz is 192 kHz, so the default top of 150 kHz stands; at 250 and 48 kHz, half
    // the rate is lower and takes its place.
    for (const Case c : {Case{384'000, 150'000}, Case{250'000, 125'000}, Case{48'000, 24'000}}) {
        EXPECT_EQ(searchBand(defaults, c.rate).maxHz, c.top) << c.rate;
        EXPECT_EQ(searchBand(defaults, c.rate).minHz, 15'000) << c.rate;
    }
    // Half the rate is 10 kHz here, under the band's 15 kHz start, so nothing is left to search.
    EXPECT_TRUE(searchBand(defaults, 20'000).isEmpty());
}

} // namespace
