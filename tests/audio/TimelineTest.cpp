/*
 * Pins down how a timeline is built, sliced, spliced and read. A timeline is an ordered run of
 * file and buffer segments whose lengths add up to its own, and an edit makes a new timeline that
 * can share untouched segments with the old one. Reads walk those segments, take buffers from
 * memory and ask a file reader for the rest; the fake reader records its requests, so the tests
 * see both the samples and how they were asked for. Reads finish through futures, and the chunked
 * one also needs a running event loop between its pieces.
 */
#include "audio/Timeline.h"

#include "FakeFileReader.h"
#include "audio/TimelineReading.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <cmath>
#include <gtest/gtest.h>

using namespace kolibra;
using kolibra::test::FakeFileReader;

namespace {

// Each sample is the base plus its own index, so a value tells where it came from: after slicing
// ramp(10, 50) at 7, the first sample must be 57.
SampleArray ramp(qint64 n, float base) {
    std::vector<float> v(static_cast<std::size_t>(n));
    for (qint64 i = 0; i < n; ++i) {
        v[std::size_t(i)] = base + float(i);
    }
    return SampleArray(std::move(v));
}

std::vector<float> values(const SampleArray& a) {
    return {a.begin(), a.end()};
}

RangeResult wait(QFuture<RangeResult> future) {
    // Polls while processing events instead of blocking, because a chunked read asks for its next
    // piece only when the event loop runs again; blocking this thread would leave it waiting.
    while (!future.isFinished()) {
        QCoreApplication::processEvents();
    }
    return future.result();
}

/** The layout of a timeline as (kind, path, startSample, length) per segment, to compare whole timelines. */
std::vector<std::tuple<SegmentKind, QString, qint64, qint64>> layout(const Timeline& t) {
    std::vector<std::tuple<SegmentKind, QString, qint64, qint64>> out;
    for (const SegmentPtr& s : t.segments) {
        // Ids are left out on purpose: cut segments receive fresh ids, so including them would
        // make equal layouts compare as different.
        out.emplace_back(s->kind, s->path, s->startSample, s->length);
    }
    return out;
}

} // namespace

TEST(ClampSampleRange, OrdersTruncatesAndClamps) {
    struct Case {
        double start, end;
        qint64 length;
        qint64 expectedStart, expectedEnd;
    };
    const Case cases[] = {
        {2, 5, 10, 2, 5},   {5, 2, 10, 2, 5}, {-3, 12.7, 10, 0, 10}, {2.9, 4.2, 10, 2, 4},
        {NAN, 4, 10, 0, 4}, {3, 3, 10, 3, 3}, {4, 8, 0, 0, 0},       {-INFINITY, INFINITY, 7, 0, 7},
    };
    // Reversed bounds are swapped, fractions are truncated at both ends (2.9 to 4.2 gives 2 to 4)
    // and everything is clamped to 0 to length, so -3 to 12.7 in 10 samples gives 0 to 10. NaN
    // counts as 0, and a length of 0 collapses any range to 0 to 0.
    for (const Case& c : cases) {
        const SampleRange r = clampSampleRange(c.start, c.end, c.length);
        EXPECT_EQ(r.start, c.expectedStart) << c.start << " " << c.end;
        EXPECT_EQ(r.end, c.expectedEnd) << c.start << " " << c.end;
    }
}

TEST(Timeline, IdsAreNeverReused) {
    const TimelinePtr a = timelineFromChannels({ramp(4, 0)}, 48000);
    const TimelinePtr b = timelineFromChannels({ramp(4, 0)}, 48000);
    const QRegularExpression timelineId("^timeline-(\\d+)$");
    // Ids are compared as numbers, because as text "timeline-10" would sort before "timeline-9".
    const auto number = [&](const QString& id) { return timelineId.match(id).captured(1).toLongLong(); };
    ASSERT_TRUE(timelineId.match(a->id).hasMatch());
    EXPECT_GT(number(b->id), number(a->id));
    // Equal contents still give different segments: identity comes from the id, not from the
    // samples.
    EXPECT_NE(a->segments[0]->id, b->segments[0]->id);
    EXPECT_TRUE(a->segments[0]->id.startsWith("segment-"));
}

TEST(Timeline, FromFileTakesWholeSampleCounts) {
    struct Case {
        double sampleCount;
        qint64 length;
    };
    // The sample count arrives as a double, so it can be fractional, negative, NaN or infinite.
    // Fractions are dropped, 10.7 giving 10, and a value that is negative or not finite gives 0.
    for (const Case c :
         {Case{1000, 1000}, Case{10.7, 10}, Case{0, 0}, Case{-5, 0}, Case{NAN, 0}, Case{INFINITY, 0}}) {
        const TimelinePtr t = timelineFromFile("/rec/a.wav", 384000, 2, c.sampleCount);
        EXPECT_EQ(t->length, c.length) << c.sampleCount;
        // A timeline of length 0 has no segment at all, rather than one of length 0, so segments
        // always have samples to read.
        EXPECT_EQ(t->segments.size(), c.length > 0 ? 1u : 0u);
        EXPECT_EQ(t->channelCount, 2);
        if (c.length > 0) {
            EXPECT_EQ(layout(*t), decltype(layout(*t))({{SegmentKind::File, "/rec/a.wav", 0, c.length}}));
        }
    }
}

TEST(Timeline, FromChannelsAndBufferSegments) {
    // No channels still gives a channel count of 1, so the empty timeline has a usable format.
    const TimelinePtr empty = timelineFromChannels({}, 48000);
    EXPECT_EQ(empty->channelCount, 1);
    EXPECT_EQ(empty->length, 0);
    EXPECT_TRUE(empty->segments.empty());

    const TimelinePtr stereo = timelineFromChannels({ramp(5, 0), ramp(5, 100)}, 48000);
    EXPECT_EQ(stereo->channelCount, 2);
    EXPECT_EQ(stereo->length, 5);
    EXPECT_EQ(values(stereo->segments[0]->channels[1]), values(ramp(5, 100)));

    // A missing channel copies channel 0; other lengths are cut or padded with zeros.
    const SegmentPtr s = makeBufferSegment({ramp(3, 1)}, 2, 5);
    ASSERT_TRUE(s);
    EXPECT_EQ(values(s->channels[0]), (std::vector<float>{1, 2, 3, 0, 0}));
    EXPECT_EQ(values(s->channels[1]), values(s->channels[0]));
    EXPECT_EQ(values(makeBufferSegment({ramp(6, 1)}, 1, 2)->channels[0]), (std::vector<float>{1, 2}));
    EXPECT_EQ(values(makeBufferSegment({}, 1, 3)->channels[0]), (std::vector<float>{0, 0, 0}));
    // A segment without samples is not made: the result is null for an explicit length of 0 and
    // for an empty channel whose length is used because none was given. Callers have to test for
    // it.
    EXPECT_FALSE(makeBufferSegment({ramp(3, 1)}, 1, 0));
    EXPECT_FALSE(makeBufferSegment({SampleArray()}, 1));
}

TEST(Timeline, SliceSegmentClampsAndRenames) {
    const SegmentPtr file = makeFileSegment("/a.wav", 100, 50, 1);
    // The segment covers file samples 100 to 150, and slice offsets count from its own start, so
    // offset 10 becomes file sample 110.
    const SegmentPtr mid = sliceSegment(*file, 10, 20);
    ASSERT_TRUE(mid);
    EXPECT_NE(mid->id, file->id);
    EXPECT_EQ(mid->startSample, 110);
    EXPECT_EQ(mid->length, 20);
    // Only 10 samples remain after offset 40, so the request for 100 is cut. A negative offset
    // starts at the segment's beginning.
    EXPECT_EQ(sliceSegment(*file, 40, 100)->length, 10);
    EXPECT_EQ(sliceSegment(*file, -5, 3)->startSample, 100);
    // An offset at or past the end, or a length of 0, leaves nothing and gives null.
    EXPECT_FALSE(sliceSegment(*file, 50, 10));
    EXPECT_FALSE(sliceSegment(*file, 3, 0));

    const SegmentPtr buffer = makeBufferSegment({ramp(10, 0), ramp(10, 50)}, 2);
    // Both channels are cut at the same offsets, 7 to 10, so they stay aligned.
    const SegmentPtr part = sliceSegment(*buffer, 7, 10);
    EXPECT_EQ(values(part->channels[0]), (std::vector<float>{7, 8, 9}));
    EXPECT_EQ(values(part->channels[1]), (std::vector<float>{57, 58, 59}));
}

TEST(Timeline, ReplaceRange) {
    using Layout = decltype(layout(std::declval<Timeline>()));
    // Samples 0 to 100 come from the first file and 100 to 150 from the second, so 100 is the
    // boundary and 150 the end for the cases below.
    const TimelinePtr two =
        makeTimeline(48000, 1, {makeFileSegment("/a.wav", 0, 100, 1), makeFileSegment("/b.wav", 0, 50, 1)});
    const SegmentPtr inserted = makeBufferSegment({ramp(10, 0)}, 1);
    // Runs one replacement and checks what must hold after each: the length is the sum of the
    // segment lengths, the id is new and the rate is unchanged. The result is returned for checks
    // that concern one case only.
    const auto check = [&](SampleRange range, std::vector<SegmentPtr> segments, const Layout& expected) {
        const TimelinePtr out = replaceTimelineRange(*two, range, segments);
        EXPECT_EQ(layout(*out), expected) << range.start << ".." << range.end;
        qint64 sum = 0;
        for (const SegmentPtr& s : out->segments) {
            sum += s->length;
        }
        EXPECT_EQ(out->length, sum);
        EXPECT_NE(out->id, two->id);
        EXPECT_EQ(out->sampleRate, 48000);
        return out;
    };
    const auto buffer = std::make_tuple(SegmentKind::Buffer, QString(), qint64(0), qint64(10));

    // An insertion on the boundary goes between the segments and keeps both as they are.
    const TimelinePtr between =
        check({100, 100}, {inserted},
              {{SegmentKind::File, "/a.wav", 0, 100}, buffer, {SegmentKind::File, "/b.wav", 0, 50}});
    // These compare pointers: segments the edit does not cut are shared between the two timelines,
    // not copied.
    EXPECT_EQ(between->segments[0], two->segments[0]);
    EXPECT_EQ(between->segments[1], inserted);
    EXPECT_EQ(between->segments[2], two->segments[1]);
    check({0, 0}, {inserted},
          {buffer, {SegmentKind::File, "/a.wav", 0, 100}, {SegmentKind::File, "/b.wav", 0, 50}});
    check({150, 150}, {inserted},
          {{SegmentKind::File, "/a.wav", 0, 100}, {SegmentKind::File, "/b.wav", 0, 50}, buffer});
    // Inside one file segment: the two parts around the range get new ids and the right starts.
    const TimelinePtr inside = check({20, 30}, {inserted},
                                     {{SegmentKind::File, "/a.wav", 0, 20},
                                      buffer,
                                      {SegmentKind::File, "/a.wav", 30, 70},
                                      {SegmentKind::File, "/b.wav", 0, 50}});
    // A part of a segment is a different segment, so neither half may keep the old id.
    EXPECT_NE(inside->segments[0]->id, two->segments[0]->id);
    EXPECT_NE(inside->segments[2]->id, two->segments[0]->id);
    // Across the boundary, reversed and out of range bounds, deletion.
    check({120, 90}, {inserted},
          {{SegmentKind::File, "/a.wav", 0, 90}, buffer, {SegmentKind::File, "/b.wav", 20, 30}});
    // Bounds are ordered and clamped like any other range. The case above turned 120 to 90 into 90
    // to 120, taking 10 samples off the first file and 20 off the second; here the huge end
    // becomes 150, which leaves only the first 90 samples.
    check({90, 1'000'000'000}, {}, {{SegmentKind::File, "/a.wav", 0, 90}});
    check({0, 150}, {inserted}, {buffer});

    // Without existing segments the insertion is the whole result.
    const TimelinePtr empty = timelineFromChannels({}, 48000);
    EXPECT_EQ(layout(*replaceTimelineRange(*empty, {0, 0}, {inserted})), Layout({buffer}));
}

TEST(TimelineRead, MixesFileAndBufferSegments) {
    FakeFileReader files(2, 10'000'000);
    // [file 1000..1010) [buffer of 5] [file 0..4'500'000)
    const TimelinePtr t = makeTimeline(1000, 2,
                                       {makeFileSegment("/a.wav", 1000, 10, 2),
                                        makeBufferSegment({ramp(5, 0.5f), ramp(5, 10.5f)}, 2),
                                        makeFileSegment("/b.wav", 0, 4'500'000, 2)});

    // Frames 8 to 18 span all three segments: the last two of the first file part, the whole
    // buffer and the first three of the second file. In channel 1 the fake reader gives 1008 for
    // file frame 1008 and 1000 for frame 0, which shows that each part was read from its own file
    // offset.
    const RangeResult r = wait(readTimelineRange(t, 8, 10, files.reader()));
    ASSERT_EQ(r.channels.size(), 2u);
    EXPECT_EQ(values(r.channels[1]),
              (std::vector<float>{1008, 1009, 10.5f, 11.5f, 12.5f, 13.5f, 14.5f, 1000, 1001, 1002}));
    EXPECT_EQ(r.startSample, 8);
    EXPECT_EQ(r.sampleCount, 10);
    // The total describes the whole timeline, 10 + 5 + 4,500,000 samples, while the duration
    // describes the ten samples read: 10 / 1000 Hz = 0.01 s.
    EXPECT_EQ(r.totalSamples, 4'500'015);
    EXPECT_DOUBLE_EQ(r.duration, 0.01);
    EXPECT_FALSE(r.complete);

    // A long file overlap is read in pieces of at most 2,000,000 samples, in order.
    files.requests.clear();
    // Start and count are clamped to the timeline, and complete is set because the read covers all
    // of it.
    const RangeResult whole = wait(readTimelineRange(t, -5, 1e12, files.reader()));
    EXPECT_TRUE(whole.complete);
    EXPECT_EQ(whole.sampleCount, t->length);
    // The buffer segment causes no request, since its samples are already in memory.
    const std::vector<FakeFileReader::Request> expected = {{"/a.wav", 1000, 10},
                                                           {"/b.wav", 0, 2'000'000},
                                                           {"/b.wav", 2'000'000, 2'000'000},
                                                           {"/b.wav", 4'000'000, 500'000}};
    EXPECT_EQ(files.requests, expected);
    // The second file starts at timeline frame 15, after 10 file and 5 buffer samples. File frame
    // 3,999,999 is the last of the second piece, so it shows that the pieces were placed end to
    // end.
    EXPECT_EQ(whole.channels[0][15 + 3'999'999], FakeFileReader::fakeSample(0, 3'999'999));
}

TEST(TimelineRead, ManyChannelsAreReadInPiecesOfAtMost64MiB) {
    struct Case {
        int channels;
        qint64 piece;
    };
    // Up to 8 channels the 2,000,000-frame rule is the tighter one; past it the bytes are.
    const Case cases[] = {{1, 2'000'000},  {8, 2'000'000}, {9, 1'864'135},
                          {16, 1'048'576}, {512, 32'768},  {65'535, 256}};
    // 64 MiB holds 16,777,216 four-byte samples. Shared by 8 channels that is 2,097,152 frames,
    // above the 2,000,000 limit; by 9 it is 1,864,135.1, rounded down so that the piece stays
    // within the bytes.
    for (const Case& c : cases) {
        EXPECT_EQ(framesPerRead(c.channels), c.piece) << c.channels;
        EXPECT_LE(framesPerRead(c.channels) * c.channels * 4, 64 * 1024 * 1024) << c.channels;
    }
    // A channel count of 0 must not be used as a divisor; it gives the plain frame limit.
    EXPECT_EQ(framesPerRead(0), 2'000'000);

    FakeFileReader files(16, 3'000'000);
    const TimelinePtr t = makeTimeline(1000, 16, {makeFileSegment("/array.wav", 0, 3'000'000, 16)});
    // Only the requests matter here. At 16 channels a piece is 1,048,576 frames, so 2,500,000
    // splits into two full pieces and a rest of 402,848.
    wait(readTimelineRange(t, 0, 2'500'000, files.reader()));
    const std::vector<FakeFileReader::Request> expected = {{"/array.wav", 0, 1'048'576},
                                                           {"/array.wav", 1'048'576, 1'048'576},
                                                           {"/array.wav", 2'097'152, 402'848}};
    EXPECT_EQ(files.requests, expected);
}

TEST(TimelineRead, ShortOrNarrowAnswersAndEmptyReads) {
    // The file answers one channel and fewer samples than asked: channel 1 repeats channel 0, the rest stays
    // 0.
    FakeFileReader files(1, 3);
    // The segment claims 6 frames in 2 channels, while the reader has only 3 frames in 1.
    const TimelinePtr t = makeTimeline(100, 2, {makeFileSegment("/short.wav", 0, 6, 2)});
    const RangeResult r = wait(readTimelineRange(t, 0, 6, files.reader()));
    EXPECT_EQ(values(r.channels[0]), (std::vector<float>{0, 1, 2, 0, 0, 0}));
    EXPECT_EQ(values(r.channels[1]), values(r.channels[0]));

    // A read that starts at the end has no samples but keeps its two channel arrays, so the
    // channel count can still be taken from the result. It is not complete, because the timeline
    // does have samples; for an empty timeline even an empty read covers everything.
    const RangeResult none = wait(readTimelineRange(t, 6, 10, files.reader()));
    EXPECT_EQ(none.sampleCount, 0);
    EXPECT_EQ(none.channels.size(), 2u);
    EXPECT_FALSE(none.complete);
    EXPECT_TRUE(wait(readTimelineRange(timelineFromChannels({}, 100), 0, 0, files.reader())).complete);
}

TEST(TimelineRead, FailureReachesTheCaller) {
    const TimelinePtr t = timelineFromFile("/gone.wav", 100, 1, 10);
    // Throws from the call itself instead of returning a failed future. The exception must still
    // travel inside the future of readTimelineRange, not escape from the call that started the
    // read.
    const FileRangeReader failing = [](const QString&, qint64, qint64) -> QFuture<RangeResult> {
        throw std::runtime_error("No such file");
    };
    QFuture<RangeResult> f = readTimelineRange(t, 0, 10, failing);
    EXPECT_THROW(f.waitForFinished(), std::runtime_error);
}

TEST(TimelineRead, AudioSourceKeepsItsVersion) {
    FakeFileReader files(1, 100);
    const TimelinePtr before = timelineFromFile("/a.wav", 100, 1, 100);
    // The reader is bound to this timeline. After the edit it still delivers 20 samples from frame
    // 10, although the new timeline has only 3, so a consumer that is still reading keeps a
    // consistent source.
    const AudioRangeReader readAudioRange = makeAudioRangeReader(before, files.reader());
    const TimelinePtr after = replaceTimelineRange(*before, {0, 100}, {makeBufferSegment({ramp(3, 0)}, 1)});
    EXPECT_EQ(after->length, 3);
    EXPECT_EQ(wait(readAudioRange(10, 20)).sampleCount, 20);

    // Without a timeline the answer is empty, ready at once and still names the start that was
    // asked for.
    const RangeResult empty = makeAudioRangeReader(nullptr, files.reader())(42, 10).result();
    EXPECT_TRUE(empty.channels.empty());
    EXPECT_EQ(empty.startSample, 42);
    EXPECT_EQ(empty.sampleCount, 0);
}

TEST(ReadInChunks, YieldsBetweenChunks) {
    FakeFileReader files(2, 1000);
    const TimelinePtr t = timelineFromFile("/a.wav", 100, 2, 1000);
    std::vector<qint64> asked;
    const AudioRangeReader source = makeAudioRangeReader(t, files.reader());
    // Passes each request on and notes its start. It holds references to asked and source, which
    // therefore have to outlive the read.
    const AudioRangeReader logging = [&](qint64 start, qint64 count) {
        asked.push_back(start);
        return source(start, count);
    };
    QObject context;
    // Asks for 250 samples from frame 800 at 100 Hz, in chunks of 100.
    QFuture<RangeResult> f = readInChunks(logging, 250, 100, &context, 800, 100);
    // Only the first chunk is asked before the event loop runs again.
    EXPECT_EQ(asked, std::vector<qint64>{800});
    const RangeResult r = wait(f);
    EXPECT_EQ(asked, (std::vector<qint64>{800, 900, 1000}));
    // The result has the full requested count although only 200 samples exist from 800 on, so its
    // duration is 250 / 100 = 2.5 s.
    EXPECT_EQ(r.sampleCount, 250);
    EXPECT_EQ(r.startSample, 800);
    EXPECT_DOUBLE_EQ(r.duration, 2.5);
    ASSERT_EQ(r.channels.size(), 2u);
    EXPECT_EQ(r.channels[1][0], FakeFileReader::fakeSample(1, 800));
    EXPECT_EQ(r.channels[1][199], FakeFileReader::fakeSample(1, 999));
    // The sequence ends at 1000: the last 50 samples stay 0.
    EXPECT_EQ(r.channels[1][200], 0.0f);
    EXPECT_EQ(r.channels[1][249], 0.0f);

    // A count, rate or chunk size of 0 gives an empty result at once; result() is called without
    // running the event loop, so the future must already be finished. A chunk of 0 in particular
    // could not advance through the range.
    for (auto [count, rate, chunk] : {std::tuple{0LL, 100.0, 10LL}, {5LL, 0.0, 10LL}, {5LL, 100.0, 0LL}}) {
        const RangeResult e = readInChunks(logging, count, rate, &context, 9, chunk).result();
        EXPECT_TRUE(e.channels.empty());
        EXPECT_EQ(e.startSample, 9);
    }
}
