/*
 * Runs call detection in the background over a source that answers later, and checks the three
 * ways a run can end: with a result, silently after a cancel, or with a reason for failing.
 * Replies and signals travel through the Qt event loop, so each test starts the run and then waits
 * in a spy or in qWait. The reader refers to the test's samples without copying them, so the
 * samples are declared before the run and outlive it.
 */
#include "calls/CallDetectionRun.h"

#include "CallTestSupport.h"
#include "audio/FutureSupport.h"

#include <QSignalSpy>
#include <QTimer>
#include <QtTest/QTest>

using namespace kolibra;
using namespace kolibra::test;

namespace {

// Ten sweeps 130 ms apart: the last starts at 0.05 + 0.13 * 9 = 1.22 s, well inside the 1.5 s.
std::vector<float> recording() {
    SyntheticRecording r;
    r.duration = 1.5;
    for (int i = 0; i < 10; ++i) {
        SyntheticCall call;
        call.shape = CallShape::ExponentialFm;
        call.start = 0.05 + 0.13 * i;
        call.startFrequency = 85'000;
        call.endFrequency = 40'000;
        call.snrDb = 25;
        r.calls.push_back(call);
    }
    return synthesize(r);
}

/** The progressive source over samples held in memory: two channels, answered through the event loop. */
AudioRangeReader laterReader(const std::vector<float>& samples) {
    // The promise is shared with the timer's callback because this function returns before the
    // callback fulfils it. The end of the range is cut to the samples held, but the start is not,
    // so it must not lie past them.
    return [&samples](qint64 start, qint64 count) {
        auto promise = startedPromise<RangeResult>();
        QTimer::singleShot(1, [promise, &samples, start, count] {
            RangeResult range;
            const auto to = std::min<std::size_t>(samples.size(), std::size_t(start + count));
            const SampleArray piece(
                std::vector<float>(samples.begin() + start, samples.begin() + std::ptrdiff_t(to)));
            // Channel 0 is silent, so calls turn up only if the run takes its samples from the
            // channel asked for.
            range.channels = {SampleArray::zeros(piece.size()), piece};
            range.startSample = start;
            range.sampleCount = piece.size();
            fulfil(*promise, std::move(range));
        });
        return promise->future();
    };
}

CallDetectionJob jobOver(const std::vector<float>& samples, int channel = 1) {
    CallDetectionJob job{laterReader(samples), inputOf(samples, 384'000), {}};
    job.parameters.channel = channel;
    return job;
}

TEST(CallDetectionRun, FindsTheCallsOfTheChosenChannelInTheBackground) {
    const std::vector<float> samples = recording();
    CallDetectionRun run(jobOver(samples));
    QSignalSpy finished(&run, &CallDetectionRun::finished);
    QSignalSpy progressed(&run, &CallDetectionRun::progressed);
    run.start();
    EXPECT_TRUE(run.isRunning());
    ASSERT_TRUE(finished.wait(60'000));
    EXPECT_FALSE(run.isRunning());
    const auto result = finished.front().front().value<CallDetectionResult>();
    // The direct detection over the same samples is the reference. Starts are compared exactly,
    // since reading through futures must not change the result.
    const std::vector<Call> expected = detect(samples, 384'000).calls;
    ASSERT_EQ(result.calls.size(), expected.size());
    ASSERT_EQ(result.calls.size(), 10u);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(result.calls[i].start, expected[i].start);
        EXPECT_EQ(result.calls[i].channel, 1);
    }
    EXPECT_FALSE(result.noiseFloor.isEmpty());
    ASSERT_FALSE(progressed.isEmpty());
    EXPECT_DOUBLE_EQ(progressed.back().front().toDouble(), 1.0);
}

TEST(CallDetectionRun, ACancelledRunEndsSilently) {
    const std::vector<float> samples = recording();
    CallDetectionRun run(jobOver(samples));
    QSignalSpy finished(&run, &CallDetectionRun::finished);
    QSignalSpy failed(&run, &CallDetectionRun::failed);
    run.start();
    // Lets the event loop run for a few milliseconds, so that the 1 ms replies are under way when
    // the cancel comes.
    QTest::qWait(5);
    run.cancel();
    EXPECT_FALSE(run.isRunning());
    // Long enough for the pieces in flight to come back.
    QTest::qWait(300);
    EXPECT_TRUE(finished.isEmpty());
    EXPECT_TRUE(failed.isEmpty());
}

TEST(CallDetectionRun, FailsWithTheReason) {
    const std::vector<float> samples = recording();
    struct Case {
        const char* what;
        CallDetectionJob job;
        QString reason;
    };
    CallDetectionJob unreadable = jobOver(samples);
    // This future has already failed when it is returned; the text of its exception must come out
    // as the run's reason.
    unreadable.read = [](qint64, qint64) {
        return QtFuture::makeExceptionalFuture<RangeResult>(
            std::make_exception_ptr(std::runtime_error("gone")));
    };
    CallDetectionJob wrongThreshold = jobOver(samples);
    wrongThreshold.parameters.thresholdDb = 0;
    const Case cases[] = {
        {"a read fails", unreadable, QStringLiteral("gone")},
        {"no such channel", jobOver(samples, 2), QStringLiteral("the sequence has no channel 2")},
        {"wrong parameters", wrongThreshold, *parameterProblem(wrongThreshold.parameters)},
    };
    for (const Case& c : cases) {
        CallDetectionRun run(c.job);
        QSignalSpy failed(&run, &CallDetectionRun::failed);
        QSignalSpy finished(&run, &CallDetectionRun::finished);
        run.start();
        // The spy's wait counts only signals sent while it waits, so even wrong parameters must be
        // reported from the event loop and not from within start().
        ASSERT_TRUE(failed.wait(10'000)) << c.what;
        EXPECT_EQ(failed.front().front().toString(), c.reason) << c.what;
        EXPECT_TRUE(finished.isEmpty()) << c.what;
    }
}

} // namespace
