/*
 * Checks a caching audio reader against a source whose answers the test releases by hand, so the
 * states between request and answer can be seen. A request is served from the cache, joined to an
 * identical read in flight, or passed to the source; the answer reaches its waiters and is cached
 * only while its key is still current. A source must be set before a read can succeed.
 */
#include "views/tiles/SpectrogramAudioReader.h"

#include <QCoreApplication>
#include <QPromise>
#include <gtest/gtest.h>

using namespace kolibra;

namespace {

/** A progressive source whose reads stay pending until the test answers them. */
struct PendingSource {
    struct Read {
        qint64 start;
        qint64 count;
        std::shared_ptr<QPromise<RangeResult>> promise;
    };
    std::vector<Read> reads;

    // The lambda stores through this, so the PendingSource must outlive the reader using it. Reads
    // are kept in the order they arrive, which gives the index that answer() takes.
    AudioRangeReader reader() {
        return [this](qint64 start, qint64 count) {
            auto promise = std::make_shared<QPromise<RangeResult>>();
            promise->start();
            reads.push_back({start, count, promise});
            return promise->future();
        };
    }

    void answer(std::size_t index) {
        const Read& read = reads[index];
        std::vector<float> samples(static_cast<std::size_t>(read.count));
        for (qint64 i = 0; i < read.count; ++i) {
            // Each sample holds its own absolute index, so a value shows which part of the file
            // was returned: offset 49 of a read from 100 gives 149.
            samples[std::size_t(i)] = float(read.start + i);
        }
        RangeResult r;
        r.channels.emplace_back(std::move(samples));
        r.startSample = read.start;
        r.sampleCount = read.count;
        read.promise->addResult(r);
        read.promise->finish();
        QCoreApplication::processEvents();
    }
};

} // namespace

TEST(SpectrogramAudioReader, SharesReadsInFlightAndCachesAnswers) {
    PendingSource source;
    SpectrogramAudioReader reader;
    reader.setSource(source.reader(), 1000);

    QFuture<RangeResult> first = reader.readCachedSpectrogramAudioRange("timeline-1", 100, 50);
    QFuture<RangeResult> second = reader.readCachedSpectrogramAudioRange("timeline-1", 100, 50);
    EXPECT_EQ(source.reads.size(), 1u);
    EXPECT_EQ(reader.readsInFlight(), 1);
    source.answer(0);
    ASSERT_TRUE(first.isFinished() && second.isFinished());
    EXPECT_EQ(first.result().channels[0][0], 100.0f);
    EXPECT_EQ(second.result().channels[0][49], 149.0f);
    EXPECT_EQ(reader.readsInFlight(), 0);

    // A range inside a cached read comes back at once, without asking the source.
    QFuture<RangeResult> inside = reader.readCachedSpectrogramAudioRange("timeline-1", 120, 10);
    ASSERT_TRUE(inside.isFinished());
    EXPECT_EQ(inside.result().channels[0][0], 120.0f);
    EXPECT_EQ(source.reads.size(), 1u);

    // Another key (an edit made a new timeline) empties the cache.
    reader.readCachedSpectrogramAudioRange("timeline-2", 120, 10);
    EXPECT_EQ(source.reads.size(), 2u);
    // The request itself drops the old entries, and its own answer is still pending, hence an
    // empty cache.
    EXPECT_EQ(reader.cache().size(), 0);
}

TEST(SpectrogramAudioReader, AnswerForAnOldKeyIsNotCached) {
    PendingSource source;
    SpectrogramAudioReader reader;
    reader.setSource(source.reader(), 1000);
    QFuture<RangeResult> old = reader.readCachedSpectrogramAudioRange("timeline-1", 0, 10);
    // Same range, other key: the read in flight for timeline-1 must not be joined, as its samples
    // belong to another timeline.
    reader.readCachedSpectrogramAudioRange("timeline-2", 0, 10);
    source.answer(0);
    // The waiter still gets the late answer; only the caching is skipped.
    EXPECT_TRUE(old.isFinished());
    EXPECT_EQ(reader.cache().size(), 0);
    EXPECT_EQ(reader.readsInFlight(), 1);
    source.answer(1);
    EXPECT_EQ(reader.cache().size(), 1);
}

TEST(SpectrogramAudioReader, FailuresReachEveryWaiterAndAreNotKept) {
    SpectrogramAudioReader reader;
    // Without a source the call itself does not throw; the failure sits in the future and is
    // rethrown by waitForFinished().
    QFuture<RangeResult> none = reader.readCachedSpectrogramAudioRange("timeline-1", 0, 10);
    try {
        none.waitForFinished();
        FAIL() << "expected a failure";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "No progressive audio source is available.");
    }

    PendingSource source;
    reader.setSource(source.reader(), 1000);
    QFuture<RangeResult> a = reader.readCachedSpectrogramAudioRange("timeline-1", 0, 10);
    QFuture<RangeResult> b = reader.readCachedSpectrogramAudioRange("timeline-1", 0, 10);
    source.reads[0].promise->setException(std::make_exception_ptr(std::runtime_error("read failed")));
    source.reads[0].promise->finish();
    QCoreApplication::processEvents();
    EXPECT_THROW(a.waitForFinished(), std::runtime_error);
    EXPECT_THROW(b.waitForFinished(), std::runtime_error);
    EXPECT_EQ(reader.readsInFlight(), 0);
    // Had the failure been cached or left in flight, this call would have joined it and the count
    // would stay at 1.
    reader.readCachedSpectrogramAudioRange("timeline-1", 0, 10);
    EXPECT_EQ(source.reads.size(), 2u);
}
