#include "audio/SampleRangeCache.h"

#include <gtest/gtest.h>

using namespace kolibra;

namespace {

/** A range whose sample at absolute index i is i (channel 0) and -i (channel 1). */
RangeResult range(qint64 start, qint64 count, int channels = 2) {
    RangeResult r;
    for (int c = 0; c < channels; ++c) {
        std::vector<float> v(static_cast<std::size_t>(count));
        for (qint64 i = 0; i < count; ++i) {
            v[std::size_t(i)] = float(c == 0 ? start + i : -(start + i));
        }
        r.channels.emplace_back(std::move(v));
    }
    r.startSample = start;
    r.sampleCount = count;
    r.duration = double(count) / 100;
    return r;
}

std::vector<qint64> order(const SampleRangeCache& cache) {
    std::vector<qint64> starts;
    for (const SampleRangeCache::Entry& e : cache.entries()) {
        starts.push_back(e.range.startSample);
    }
    return starts;
}

} // namespace

TEST(SampleRangeCache, GetFromOneEntryIsAViewAndRefreshesIt) {
    SampleRangeCache cache;
    cache.put("timeline-1", range(0, 100));
    cache.put("timeline-1", range(100, 100));
    const std::optional<RangeResult> r = cache.get("timeline-1", 10, 20, 100);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->startSample, 10);
    EXPECT_EQ(r->sampleCount, 20);
    EXPECT_DOUBLE_EQ(r->duration, 0.2);
    EXPECT_EQ(r->channels[1][0], -10.0f);
    EXPECT_EQ(r->channels[0].data(), cache.entries().back().range.channels[0].data() + 10); // no copy
    EXPECT_EQ(order(cache), (std::vector<qint64>{100, 0}));

    EXPECT_FALSE(cache.get("timeline-2", 10, 20, 100));
    EXPECT_FALSE(cache.get("timeline-1", 10, 0, 100));
    EXPECT_FALSE(cache.get("timeline-1", 10, 20, 0));
}

TEST(SampleRangeCache, AssemblesAdjoiningEntries) {
    SampleRangeCache cache;
    cache.put("k", range(100, 100));
    cache.put("k", range(0, 100));
    cache.put("other", range(0, 500));
    cache.put("k", range(300, 50));
    // [50, 150) spans two entries: a copy; both become the most recent, moved from the highest list
    // position to the lowest, so the one used least recently before ends last.
    const std::optional<RangeResult> r = cache.get("k", 50, 100, 100);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->channels[0][0], 50.0f);
    EXPECT_EQ(r->channels[0][99], 149.0f);
    EXPECT_EQ(r->channels[1][60], -110.0f);
    EXPECT_EQ(order(cache), (std::vector<qint64>{0, 300, 0, 100}));
    EXPECT_EQ(cache.entries().back().path, "k");
    EXPECT_EQ(cache.entries().front().path, "other");
    // A gap between entries gives nothing and moves nothing.
    EXPECT_FALSE(cache.get("k", 150, 200, 100));
    EXPECT_EQ(order(cache), (std::vector<qint64>{0, 300, 0, 100}));
}

TEST(SampleRangeCache, AssembleNeedsEveryChannel) {
    SampleRangeCache cache;
    cache.put("k", range(0, 10, 2));
    cache.put("k", range(10, 10, 1));
    EXPECT_FALSE(cache.get("k", 5, 10, 100));
    // The first piece's entry decides the channel count.
    const std::optional<RangeResult> r = cache.get("k", 15, 0 + 5, 100);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->channels.size(), 1u);
    cache.put("k", RangeResult{{}, 0, 20, 5});
    EXPECT_EQ(cache.size(), 2);
}

TEST(SampleRangeCache, PutKeepsContainingEntryAndEvicts) {
    SampleRangeCache one(SampleRangeCache::defaultMaxBytes, 1);
    one.put("k", range(0, 10));
    one.put("k", range(10, 10));
    EXPECT_EQ(order(one), (std::vector<qint64>{10}));
    EXPECT_EQ(one.byteLength(), 2 * 10 * 4);

    SampleRangeCache cache;
    cache.put("k", range(0, 100));
    cache.put("k", range(200, 10));
    const float* kept = cache.entries().front().range.channels[0].data();
    cache.put("k", range(20, 30)); // already contained: only moves the entry
    EXPECT_EQ(cache.size(), 2);
    EXPECT_EQ(order(cache), (std::vector<qint64>{200, 0}));
    EXPECT_EQ(cache.entries().back().range.channels[0].data(), kept);
    cache.put("", range(0, 5));
    cache.put("k", RangeResult{});
    EXPECT_EQ(cache.size(), 2);

    // Bytes: each 2-channel range of 100 samples is 800 bytes.
    SampleRangeCache small(2000, 16);
    small.put("k", range(0, 100));
    small.put("k", range(100, 100));
    EXPECT_EQ(small.byteLength(), 1600);
    small.put("k", range(200, 100));
    EXPECT_EQ(order(small), (std::vector<qint64>{100, 200}));
    EXPECT_EQ(small.byteLength(), 1600);
    // The newest entry stays even when it alone is over the limit.
    small.put("k", range(1000, 1000));
    EXPECT_EQ(order(small), (std::vector<qint64>{1000}));
    EXPECT_EQ(small.byteLength(), 8000);
    small.clear();
    EXPECT_EQ(small.size(), 0);
    EXPECT_EQ(small.byteLength(), 0);

    const SampleRangeCache limits(-5, 0);
    EXPECT_EQ(limits.maxBytes(), 0);
    EXPECT_EQ(limits.maxEntries(), 1);
}
