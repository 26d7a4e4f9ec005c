/*
 * Checks the operations that turn one timeline into another, together with the selection
 * arithmetic that comes before them and the metadata derived after them. Edits that need existing
 * samples take a file reader and return a future, so a test waits for the edit first and then
 * renders the new timeline with readAll to compare plain floats. Edits that only rearrange
 * segments return at once and can also be judged by their segments. The reader is scripted: file
 * samples are a function of channel and frame, so an expected value can be computed for a given
 * position.
 */
#include "audio/TimelineEdits.h"

#include "FakeAudioFiles.h"
#include "ScriptedFileReader.h"
#include "audio/EditSelection.h"

#include <gtest/gtest.h>

using namespace kolibra;
using kolibra::test::ScriptedFileReader;
using kolibra::test::settle;

namespace {

// Channel c, frame i: a small distinct value, inside ±1.
float sampleAt(int channel, qint64 index) {
    // Channel 1, frame 7 gives 0.2 + 0.007 = 0.207. The value repeats after 100 frames, so the
    // timelines that use it stay at 10 frames, where it reaches at most about 0.21 and cannot be
    // mistaken for clip values such as 0.5, 0.7 or 0.9.
    return float(channel + 1) * 0.1f + float(index % 100) * 0.001f;
}

// Lets settle wait for the future, then takes the result. result() rethrows an exception stored in
// the future, so a failed edit or read surfaces in the test that waited for it.
template <typename T> T wait(QFuture<T> future) {
    EXPECT_TRUE(settle([&] { return future.isFinished(); }));
    return future.result();
}

// Renders the timeline from its first to its last sample through the same read path that playback
// of a range would take, and copies it out as out[channel][frame].
std::vector<std::vector<float>> readAll(const TimelinePtr& timeline, ScriptedFileReader& files) {
    const RangeResult r = wait(readTimelineRange(timeline, 0, double(timeline->length), files.reader()));
    std::vector<std::vector<float>> out;
    for (const SampleArray& channel : r.channels) {
        out.emplace_back(channel.begin(), channel.end());
    }
    return out;
}

} // namespace

TEST(EditSelection, CoversEveryTouchedSample) {
    struct Case {
        std::optional<EditSelection> selection;
        qint64 length;
        double rate;
        // Empty where the selection must give no range at all; otherwise the start and the
        // exclusive end in samples.
        std::optional<std::pair<qint64, qint64>> range;
    };
    const Case cases[] = {
        {EditSelection{0.25, 0.5, {}}, 1000, 1000, {{250, 500}}},
        {EditSelection{0.2504, 0.5001, {}},
         1000,
         1000,
         {{250, 501}}}, // floor of the start, ceiling of the end
        {EditSelection{-1, 2, {}}, 1000, 1000, {{0, 1000}}},
        {EditSelection{0.5, 0.5, {}}, 1000, 1000, std::nullopt},
        {EditSelection{1.5, 2, {}}, 1000, 1000, std::nullopt}, // after the end
        {std::nullopt, 1000, 1000, std::nullopt},
        {EditSelection{0, 1, {}}, 0, 1000, std::nullopt},
        {EditSelection{0, 1, {}}, 1000, 0, std::nullopt},
        {EditSelection{NAN, 1, {}}, 1000, 1000, std::nullopt},
    };
    // The table fixes three rules. Rounding goes outwards, so 0.2504 s and 0.5001 s at 1000 Hz are
    // 250.4 and 500.1 and give 250 to 501. Bounds outside the sequence are clamped, so -1 to 2 s
    // gives 0 to 1000. An empty selection, one past the end, a zero length or rate, and a NaN
    // bound give no range.
    for (const Case& c : cases) {
        const std::optional<SampleRange> r = selectionSampleRange(c.selection, c.length, c.rate);
        // Stops the test on a mismatch, since the comparison below dereferences c.range. The -99
        // only marks a case without a selection in the message.
        ASSERT_EQ(r.has_value(), c.range.has_value()) << (c.selection ? c.selection->start : -99);
        if (r) {
            EXPECT_EQ(std::make_pair(r->start, r->end), *c.range);
        }
    }
}

TEST(TimelineEdits, DeleteAndReplaceShareTheRest) {
    const TimelinePtr file = timelineFromFile("/a.wav", 1000, 1, 1000);
    const TimelinePtr cut = deleteTimelineRange(*file, {100, 200});
    // Removing 100 to 200 leaves two views of the same file, 0 to 100 and 200 to 1000; the second
    // must start reading at file sample 200 or the cut would play the deleted part.
    EXPECT_EQ(cut->length, 900);
    ASSERT_EQ(cut->segments.size(), 2u);
    EXPECT_EQ(cut->segments[1]->startSample, 200);
    EXPECT_EQ(deleteTimelineRange(*file, {0, 1000})->length, 0);

    // A buffer of exactly the range's length and channel count; channels missing from the input copy 0.
    const TimelinePtr stereo = timelineFromFile("/s.wav", 1000, 2, 1000);
    // The range 990 to 1200 is clamped to 990 to 1000, so the buffer holds 10 frames and the total
    // stays 1000. The two given samples are followed by zeros, and the missing second channel
    // repeats the first.
    const TimelinePtr replaced = replaceWithChannels(*stereo, {990, 1200}, {SampleArray({1, 2})});
    EXPECT_EQ(replaced->length, 1000);
    const SegmentPtr& buffer = replaced->segments.back();
    EXPECT_EQ(buffer->kind, SegmentKind::Buffer);
    EXPECT_EQ(buffer->length, 10);
    ASSERT_EQ(buffer->channels.size(), 2u);
    EXPECT_EQ(buffer->channels[1][1], 2.0f);
    EXPECT_EQ(buffer->channels[1][9], 0.0f);
}

TEST(TimelineEdits, SilenceAndScaleRewriteOnlyTheirChannel) {
    // The right channel alternates between 0.6 on even frames and -0.6 on odd ones, so one pass of
    // scaling can be checked against both the upper and the lower limit.
    ScriptedFileReader files(2, 100, [](int c, qint64 i) { return c == 0 ? 0.3f : (i % 2 ? -0.6f : 0.6f); });
    const TimelinePtr stereo = timelineFromFile("/s.wav", 100, 2, 100);

    const auto silenced = readAll(wait(silenceTimelineRange(stereo, {10, 20}, 1, files.reader())), files);
    EXPECT_EQ(silenced[0][15], 0.3f);
    EXPECT_EQ(silenced[1][15], 0.0f);
    // The end of a range is exclusive: frame 19 is silent, frame 20 still holds the file's sample.
    EXPECT_EQ(silenced[1][20], 0.6f);
    // With no channel given, the edit applies to both channels.
    const auto both = readAll(wait(silenceTimelineRange(stereo, {10, 20}, {}, files.reader())), files);
    EXPECT_EQ(both[0][10], 0.0f);
    EXPECT_EQ(both[1][19], 0.0f);

    struct Case {
        double gain;
        float left, rightEven, rightOdd;
    };
    // A gain of 2 takes 0.3 to 0.6, but ±0.6 would become ±1.2 and is clamped to ±1. Frame 50 lies
    // just outside the range and must keep 0.6 whatever the gain.
    for (const Case c : {Case{2.0, 0.6f, 1.0f, -1.0f}, Case{0.0, 0.0f, 0.0f, 0.0f},
                         Case{1.0, 0.3f, 0.6f, -0.6f}, Case{0.5, 0.15f, 0.3f, -0.3f}}) {
        const TimelinePtr scaled = wait(scaleTimelineRange(stereo, {0, 50}, c.gain, {}, files.reader()));
        const auto out = readAll(scaled, files);
        EXPECT_FLOAT_EQ(out[0][4], c.left) << c.gain;
        EXPECT_FLOAT_EQ(out[1][4], c.rightEven) << c.gain;
        EXPECT_FLOAT_EQ(out[1][5], c.rightOdd) << c.gain;
        EXPECT_EQ(out[1][50], 0.6f) << "after the range";
        EXPECT_EQ(scaled->length, 100);
    }
}

TEST(TimelineEdits, InsertClipAdaptsTheClipToTheTimeline) {
    ScriptedFileReader files(2, 10, sampleAt);
    const TimelinePtr mono = timelineFromFile("/m.wav", 10, 1, 10);
    const TimelinePtr stereo = timelineFromFile("/s.wav", 10, 2, 10);
    const SampleChannels stereoClip = {SampleArray({0.5f, 0.5f}), SampleArray({-0.5f, -0.5f})};
    const SampleChannels monoClip = {SampleArray({0.7f, 0.7f, 0.7f})};

    // A stereo clip in a mono sequence gives its first channel; a mono clip fills both channels.
    const auto intoMono = readAll(insertClip(mono, 4.9, stereoClip), files);
    // Position 4.9 is truncated to 4, so the clip takes frames 4 and 5 and the file's frame 4
    // moves to 6, for 12 frames in total.
    ASSERT_EQ(intoMono.size(), 1u);
    EXPECT_EQ(intoMono[0].size(), 12u);
    EXPECT_EQ(intoMono[0][4], 0.5f);
    EXPECT_EQ(intoMono[0][6], sampleAt(0, 4));
    const auto intoStereo = readAll(insertClip(stereo, 99, monoClip), files);
    // Position 99 lies past the end and becomes an append: the three clip samples take frames 10
    // to 12 in both channels.
    EXPECT_EQ(intoStereo[0].size(), 13u);
    EXPECT_EQ(intoStereo[0][12], 0.7f);
    EXPECT_EQ(intoStereo[1][10], 0.7f);
    EXPECT_EQ(insertClip(stereo, -5, monoClip)->segments.front()->kind, SegmentKind::Buffer);

    const TimelinePtr empty = deleteTimelineRange(*mono, {0, 10});
    EXPECT_EQ(insertClip(empty, 3, monoClip)->length, 3);
    // With nothing to insert, the very same timeline comes back, which lets a caller tell by
    // pointer that no edit took place.
    EXPECT_EQ(insertClip(mono, 3, {}), mono);
    EXPECT_EQ(insertClip(mono, 3, {SampleArray()}), mono);
}

TEST(TimelineEdits, OverwriteChannelIsCutWhereTheSequenceEnds) {
    ScriptedFileReader files(2, 10, sampleAt);
    const TimelinePtr stereo = timelineFromFile("/s.wav", 10, 2, 10);
    const SampleArray clip({0.9f, 0.9f, 0.9f, 0.9f});

    const TimelinePtr written = wait(overwriteChannel(stereo, 8, 1, clip, files.reader()));
    // Four samples written at frame 8 of 10 only reach frames 8 and 9. Overwriting does not
    // lengthen the sequence, unlike an insertion.
    EXPECT_EQ(written->length, 10);
    const auto out = readAll(written, files);
    EXPECT_EQ(out[1][7], sampleAt(1, 7));
    EXPECT_EQ(out[1][8], 0.9f);
    EXPECT_EQ(out[1][9], 0.9f);
    EXPECT_EQ(out[0][9], sampleAt(0, 9));

    // A position at the end, a channel outside 0 to 1 and an empty clip leave nothing to write,
    // and each returns the input timeline itself.
    for (const auto& [position, channel, samples] :
         {std::tuple{10.0, 1, clip}, std::tuple{2.0, 2, clip}, std::tuple{2.0, -1, clip},
          std::tuple{2.0, 0, SampleArray()}}) {
        EXPECT_EQ(wait(overwriteChannel(stereo, position, channel, samples, files.reader())), stereo);
    }
}

TEST(TimelineEdits, ReadFailureFailsTheEdit) {
    ScriptedFileReader files(1, 10, sampleAt);
    files.failing = true;
    QFuture<TimelinePtr> edit =
        silenceTimelineRange(timelineFromFile("/m.wav", 10, 1, 10), {0, 5}, {}, files.reader());
    // Waits for the edit to finish first; waitForFinished then rethrows the stored failure, so the
    // edit yields an error and not a timeline with missing samples.
    ASSERT_TRUE(settle([&] { return edit.isFinished(); }));
    EXPECT_THROW(edit.waitForFinished(), HostFailure);
}

TEST(TimelineEdits, DerivedMetadataIsConsistent) {
    const TimelinePtr stereo = timelineFromFile("/s.wav", 44'100, 2, 4410);
    // Without earlier metadata the result is 16-bit PCM: 2 channels of 2 bytes give 4 bytes a
    // frame, 44,100 × 4 = 176,400 bytes a second and 4410 × 4 = 17,640 bytes of data.
    const WavMetadata fresh = deriveEditedMetadata(std::nullopt, *stereo);
    EXPECT_EQ(fresh.audioFormat, 1);
    EXPECT_EQ(fresh.bitsPerSample, 16);
    EXPECT_EQ(fresh.blockAlign, 4);
    EXPECT_EQ(fresh.byteRate, 176'400u);
    EXPECT_EQ(fresh.channels, 2);
    EXPECT_EQ(fresh.dataSize, 17'640u);
    EXPECT_DOUBLE_EQ(fresh.duration, 0.1);
    EXPECT_EQ(fresh.sampleCount, 4410u);
    EXPECT_EQ(fresh.sampleRate, 44'100u);

    // Other fields are carried over; a 24-bit file keeps its format and depth.
    WavMetadata current = kolibra::test::pcmMetadata(1, 96'000, 10, 24);
    current.byteRate = 1; // inconsistent before the edit
    // The derived fields are computed anew from the kept depth and the timeline: 3 bytes × 2
    // channels = 6 a frame, and 44,100 × 6 = 264,600 replaces the stored byte rate of 1.
    const WavMetadata edited = deriveEditedMetadata(current, *stereo);
    EXPECT_EQ(edited.dataOffset, current.dataOffset);
    EXPECT_EQ(edited.bitsPerSample, 24);
    EXPECT_EQ(edited.blockAlign, 6);
    EXPECT_EQ(edited.byteRate, 44'100u * 6);
    EXPECT_EQ(edited.byteRate, edited.sampleRate * edited.blockAlign);

    // A rate of 0 with no samples must give a duration of 0, not the NaN that 0 / 0 would produce.
    const WavMetadata silent = deriveEditedMetadata(std::nullopt, *timelineFromFile("/z.wav", 0, 1, 0));
    EXPECT_EQ(silent.duration, 0);
}
