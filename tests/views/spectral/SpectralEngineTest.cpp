/*
 * Checks how SpectralEngine spreads jobs over its workers and delivers their results, comparing
 * the numbers with direct calls to the plain computation functions. Results arrive through the
 * event loop, which runs inside finishes. Counts fall and futures finish only while it runs, so
 * checks on pending jobs come before the first wait. Failures travel as exceptions inside the
 * futures, where failureOf reads them.
 */
#include "views/spectral/SpectralEngine.h"

#include "views/spectral/PowerSpectrum.h"
#include "views/spectral/SpectrogramComputation.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>
#include <random>
#include <stdexcept>

namespace kolibra {
namespace {

std::vector<float> noise(std::size_t count) {
    std::mt19937 random(5);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::vector<float> samples(count);
    for (float& v : samples)
        v = uniform(random);
    return samples;
}

// Runs the event loop while it waits, for at most 20 s; a plain blocking wait on this thread would
// keep the results from being delivered. Returns false on timeout, so callers assert on it before
// they read a result.
template <typename T> bool finishes(const QFuture<T>& future) {
    return QTest::qWaitFor([&] { return future.isFinished(); }, 20000);
}

// Waiting on a failed future rethrows the exception stored in it, and its text is returned. A
// future that succeeded gives an empty string, in which no message can be found. Call it after
// finishes, since waitForFinished does not run this thread's event loop.
template <typename T> std::string failureOf(QFuture<T> future) {
    try {
        future.waitForFinished();
        (void)future.result();
    } catch (const std::exception& error) {
        return error.what();
    }
    return {};
}

TEST(SpectralEngine, PoolSizeIsHalfTheLogicalProcessors) {
    // Halves are rounded down, with a minimum of 1: 3 processors give 1 worker, 12 give 6, and
    // counts of 0 or -1 still give 1.
    const struct {
        int processors;
        int workers;
    } cases[] = {{-1, 1}, {0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 2}, {8, 4}, {12, 6}};
    for (const auto& c : cases)
        EXPECT_EQ(SpectralEngine::workerCountFor(c.processors), c.workers) << c.processors;
    EXPECT_EQ(SpectralEngine().workerCount(), SpectralEngine::defaultWorkerCount());
}

TEST(SpectralEngine, SpectrogramArrivesLaterOnTheCallersThread) {
    SpectralEngine engine(2);
    const SampleArray channel(noise(20000));
    auto future =
        engine.computeSpectrogramSegment(channel, 1000, 5000, 9000, 512, 75, QStringLiteral("hann"));
    // Results come through the event loop, never inside the call.
    EXPECT_FALSE(future.isFinished());

    // The continuation runs in the thread that `context` lives in, here the test's own. It fills
    // the two locals by reference, so they may be read only after `done` has finished.
    QObject context;
    QThread* continuationThread = nullptr;
    SpectrogramFrames received;
    auto done = future.then(&context, [&](QFuture<SpectrogramFrames> finished) {
        continuationThread = QThread::currentThread();
        received = finished.takeResult();
    });
    ASSERT_TRUE(finishes(done));
    EXPECT_EQ(continuationThread, QCoreApplication::instance()->thread());

    const auto expected = computeSpectrogramFrames(
        cutSpectrogramSegment(channel, 1000, 5000, 9000, 512, 75, QStringLiteral("hann")));
    EXPECT_EQ(received.startSample, expected.startSample);
    EXPECT_EQ(received.hopSize, 128);
    EXPECT_EQ(received.fftSize, 512);
    EXPECT_GT(received.frameCount(), 30);
    EXPECT_EQ(received.frames, expected.frames);
}

// Finished jobs hand their sample buffers back for later copies; a reused buffer, larger or
// smaller than the next segment, must not leak samples from one job into another.
TEST(SpectralEngine, LaterJobsGiveTheSameFramesAsFreshOnes) {
    // With a single worker and a wait after each job, every later job follows a finished one. The
    // second round starts with the longest range right after one of 1000 samples, so a short
    // buffer is followed by a long segment as well.
    SpectralEngine engine(1);
    const SampleArray channel(noise(60000));
    const struct {
        std::int64_t start, end;
        int size;
    } ranges[] = {
        {0, 50000, 1024}, {20000, 21000, 256}, {100, 200, 64}, {30000, 59000, 2048}, {59000, 60000, 512}};
    for (int round = 0; round < 2; ++round) {
        for (const auto& r : ranges) {
            auto future = engine.computeSpectrogramSegment(channel, 0, r.start, r.end, r.size, 50,
                                                           QStringLiteral("hann"));
            ASSERT_TRUE(finishes(future));
            const auto expected = computeSpectrogramFrames(
                cutSpectrogramSegment(channel, 0, r.start, r.end, r.size, 50, QStringLiteral("hann")));
            const auto frames = future.result();
            EXPECT_EQ(frames.startSample, expected.startSample) << r.start;
            EXPECT_EQ(frames.frames, expected.frames) << r.start;
        }
    }
}

TEST(SpectralEngine, JobsGoToTheWorkerWithTheFewestPendingLowestFirst) {
    SpectralEngine engine(3);
    const SampleArray channel(noise(4096));
    std::vector<QFuture<SpectrogramFrames>> futures;
    // Each row is the state after one more submission. Ties go to the lowest index: from {1, 1, 1}
    // the fourth job goes to worker 0, and from {2, 1, 1} the fifth to worker 1. No count drops in
    // between, as the event loop does not run inside this loop.
    const std::vector<std::vector<int>> expectedCounts{{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {2, 1, 1}, {2, 2, 1}};
    for (const auto& expected : expectedCounts) {
        futures.push_back(
            engine.computeSpectrogramSegment(channel, 0, 0, 4096, 256, 50, QStringLiteral("hann")));
        EXPECT_EQ(engine.pendingSpectrogramJobs(), expected);
    }
    for (auto& future : futures) {
        ASSERT_TRUE(finishes(future));
        EXPECT_EQ(future.result().fftSize, 256);
    }
    EXPECT_EQ(engine.pendingSpectrogramJobs(), (std::vector<int>{0, 0, 0}));
}

// A throwing job fails every job still pending on its worker, including ones that have not
// run yet; jobs on other workers and jobs sent after the failure are served normally.
TEST(SpectralEngine, AFailingJobFailsThePendingJobsOfItsWorkerOnly) {
    SpectralEngine engine(2);
    const SampleArray channel(noise(8192));
    // Only the size varies; 100 is not a power of two and makes the computation throw. The order
    // of the calls below decides which worker gets which job, so reordering them changes the
    // outcome.
    const auto submit = [&](int size) {
        return engine.computeSpectrogramSegment(channel, 0, 0, 8192, size, 50, QStringLiteral("hann"));
    };
    auto first = submit(512);   // worker 0
    auto failing = submit(100); // worker 1
    auto second = submit(512);  // worker 0
    auto queued = submit(512);  // worker 1, pending when the failure arrives
    for (const auto& future : {first, failing, second, queued})
        ASSERT_TRUE(finishes(future));

    EXPECT_EQ(first.result().fftSize, 512);
    EXPECT_EQ(second.result().fftSize, 512);
    EXPECT_NE(failureOf(failing).find("power of two"), std::string::npos);
    EXPECT_NE(failureOf(queued).find("power of two"), std::string::npos);
    EXPECT_EQ(engine.pendingSpectrogramJobs(), (std::vector<int>{0, 0}));

    auto later = submit(1024);
    ASSERT_TRUE(finishes(later));
    EXPECT_EQ(later.result().fftSize, 1024);
}

TEST(SpectralEngine, PowerSpectrumWorkerComputesAndRecoversFromFailures) {
    SpectralEngine engine(1);
    const auto samples = noise(3000);
    auto good = engine.computePowerSpectrum(samples, 96000.0, 256, QStringLiteral("hamming"));
    // 255 is the size that throws. The job before it keeps its result, while the one after it
    // fails with the same message.
    auto failing = engine.computePowerSpectrum(samples, 96000.0, 255, QStringLiteral("hamming"));
    auto pending = engine.computePowerSpectrum(samples, 96000.0, 256, QStringLiteral("hamming"));
    // Power spectrum jobs have their own count and leave that of the spectrogram worker at 0.
    EXPECT_EQ(engine.pendingPowerSpectrumJobs(), 3);
    EXPECT_EQ(engine.pendingSpectrogramJobs(), (std::vector<int>{0}));
    for (const auto& future : {good, failing, pending})
        ASSERT_TRUE(finishes(future));

    PowerSpectrumRequest request;
    request.samples = samples;
    request.sampleRate = 96000.0;
    request.fftSize = 256;
    request.windowKind = QStringLiteral("hamming");
    const auto expected = computePowerSpectrum(request);
    const auto points = good.result();
    ASSERT_EQ(points.size(), expected.size());
    for (std::size_t k = 0; k < points.size(); ++k) {
        EXPECT_EQ(points[k].frequency, expected[k].frequency);
        EXPECT_EQ(points[k].decibels, expected[k].decibels);
    }
    EXPECT_NE(failureOf(failing).find("power of two"), std::string::npos);
    EXPECT_NE(failureOf(pending).find("power of two"), std::string::npos);
    EXPECT_EQ(engine.pendingPowerSpectrumJobs(), 0);

    auto later = engine.computePowerSpectrum(samples, 96000.0, 128, QStringLiteral("hann"));
    ASSERT_TRUE(finishes(later));
    EXPECT_EQ(later.result().size(), 64u);
}

TEST(SpectralEngine, DestroyingTheEngineCancelsWhatIsStillPending) {
    // The futures outlive the engine, which is destroyed at the end of the block before the event
    // loop has run, so no result can have been delivered. At 90 % overlap the hop is 6, which
    // gives each job over 33,000 frames.
    std::vector<QFuture<SpectrogramFrames>> futures;
    {
        SpectralEngine engine(1);
        const SampleArray channel(noise(200000));
        for (int i = 0; i < 4; ++i)
            futures.push_back(
                engine.computeSpectrogramSegment(channel, 0, 0, 200000, 64, 90, QStringLiteral("hann")));
    }
    for (const auto& future : futures) {
        EXPECT_TRUE(future.isFinished());
        EXPECT_TRUE(future.isCanceled());
    }
}

} // namespace
} // namespace kolibra
