/*
 * Turns editing operations into new timelines and leaves the given one unchanged. Deleting and
 * inserting a clip need no existing samples and finish at once through replaceTimelineRange.
 * Silencing, scaling and overwriting a channel depend on samples already there, so they pass a
 * rewrite function to rewriteTimelineRange, which reads the range, runs the function on a worker
 * thread and puts the result back as a buffer segment. Failures of that read or rewrite arrive
 * through the returned future. Header values are derived separately, from a finished timeline.
 */
#include "audio/TimelineEdits.h"

#include "audio/FutureSupport.h"
#include "host/ThreadHandOff.h"

#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cmath>

namespace kolibra {

namespace {

// No channel means all of them; an index the audio lacks matches none.
bool affects(std::optional<int> channel, std::size_t k) {
    return !channel || *channel == int(k);
}

} // namespace

TimelinePtr deleteTimelineRange(const Timeline& timeline, SampleRange range) {
    return replaceTimelineRange(timeline, range, {});
}

TimelinePtr replaceWithChannels(const Timeline& timeline, SampleRange range, const SampleChannels& channels) {
    // Clamped before the buffer is built, because the range sets the segment's length and so keeps
    // the total length the same. In a timeline of 100, [90, 120) becomes [90, 100) and a segment
    // of 10 samples.
    const SampleRange r = clampSampleRange(double(range.start), double(range.end), timeline.length);
    std::vector<SegmentPtr> segments;
    if (SegmentPtr segment = makeBufferSegment(channels, timeline.channelCount, r.end - r.start)) {
        segments.push_back(std::move(segment));
    }
    return replaceTimelineRange(timeline, r, segments);
}

QFuture<TimelinePtr> replaceWithRewritten(TimelinePtr timeline, SampleRange range, SampleChannels read,
                                          ChannelRewrite rewrite) {
    // The lambda shares ownership of the timeline and owns the samples, so neither depends on the
    // caller still being there. It is mutable so that the samples can be moved into the rewrite.
    return QtConcurrent::run(handedOff([timeline = std::move(timeline), range, read = std::move(read),
                                        rewrite = std::move(rewrite)]() mutable {
        return replaceWithChannels(*timeline, range, rewrite(std::move(read)));
    }));
}

QFuture<TimelinePtr> rewriteTimelineRange(TimelinePtr timeline, SampleRange range, ChannelRewrite rewrite,
                                          FileRangeReader readFileRange) {
    const SampleRange r = clampSampleRange(double(range.start), double(range.end), timeline->length);
    auto promise = startedPromise<TimelinePtr>();
    QFuture<TimelinePtr> future = promise->future();
    QFuture<RangeResult> read;
    try {
        // The timeline pointer is copied, not moved, since the handler below needs it again.
        read =
            readTimelineRange(timeline, double(r.start), double(r.end - r.start), std::move(readFileRange));
    } catch (...) {
        // A throw while the read is being set up becomes a failed future, so callers find it where
        // the later errors arrive too.
        reject(*promise, std::current_exception());
        return future;
    }
    whenSettled(
        read, nullptr,
        [promise, timeline, r, rewrite = std::move(rewrite)](RangeResult audio) mutable {
            // Reading and rewriting are separate futures that settle one promise, so an error in
            // either stage ends the future the caller holds.
            whenSettled(
                replaceWithRewritten(timeline, r, std::move(audio.channels), std::move(rewrite)), nullptr,
                [promise](TimelinePtr result) { fulfil(*promise, std::move(result)); },
                [promise](std::exception_ptr error) { reject(*promise, error); });
        },
        [promise](std::exception_ptr error) { reject(*promise, error); });
    return future;
}

SampleChannels silenceChannels(SampleChannels channels, std::optional<int> channel) {
    for (std::size_t k = 0; k < channels.size(); ++k) {
        if (affects(channel, k)) {
            channels[k] = SampleArray::zeros(channels[k].size());
        }
    }
    return channels;
}

QFuture<TimelinePtr> silenceTimelineRange(TimelinePtr timeline, SampleRange range, std::optional<int> channel,
                                          FileRangeReader readFileRange) {
    // The range is read even when all channels are silenced, because silenceChannels takes the
    // array lengths from what was read.
    return rewriteTimelineRange(
        std::move(timeline), range,
        [channel](SampleChannels read) { return silenceChannels(std::move(read), channel); },
        std::move(readFileRange));
}

QFuture<TimelinePtr> scaleTimelineRange(TimelinePtr timeline, SampleRange range, double gain,
                                        std::optional<int> channel, FileRangeReader readFileRange) {
    const auto scale = [gain, channel](SampleChannels read) {
        for (std::size_t k = 0; k < read.size(); ++k) {
            if (!affects(channel, k)) {
                continue;
            }
            std::vector<float> scaled(read[k].begin(), read[k].end());
            for (float& x : scaled) {
                // The product is limited before it is stored: with a gain of 1.5, 0.5 gives 0.75
                // and 0.8 gives 1.
                x = float(std::min(1.0, std::max(-1.0, double(x) * gain)));
            }
            read[k] = SampleArray(std::move(scaled));
        }
        return read;
    };
    return rewriteTimelineRange(std::move(timeline), range, scale, std::move(readFileRange));
}

TimelinePtr insertClip(const TimelinePtr& timeline, double position, const SampleChannels& clip) {
    SegmentPtr segment = makeBufferSegment(clip, timeline->channelCount);
    if (!segment) {
        return timeline;
    }
    const qint64 at = clampSampleRange(position, position, timeline->length).start;
    // The range is empty, so nothing is removed and the clip goes in at this sample.
    return replaceTimelineRange(*timeline, {at, at}, {std::move(segment)});
}

QFuture<TimelinePtr> overwriteChannel(TimelinePtr timeline, double position, int channel,
                                      const SampleArray& samples, FileRangeReader readFileRange) {
    const qint64 p = clampSampleRange(position, position, timeline->length).start;
    // With a timeline of 100, position 90.7 and 25 samples, p is 90 and n is 10, so [90, 100) is
    // rewritten.
    const qint64 n = std::min<qint64>(samples.size(), timeline->length - p);
    if (samples.isEmpty() || channel < 0 || channel >= timeline->channelCount || n <= 0) {
        return QtFuture::makeReadyFuture(timeline);
    }
    const SampleArray written = samples.mid(0, n);
    return rewriteTimelineRange(
        std::move(timeline), {p, p + n},
        [channel, written](SampleChannels read) {
            // The index was checked against the channel count above, and the read gives an array
            // for each channel. The new array has the range's exact length, so it is neither cut
            // nor padded.
            read[std::size_t(channel)] = written;
            return read;
        },
        std::move(readFileRange));
}

WavMetadata deriveEditedMetadata(const std::optional<WavMetadata>& current, const Timeline& timeline) {
    WavMetadata m = current.value_or(WavMetadata{});
    if (m.audioFormat == 0) {
        m.audioFormat = 1;
    }
    if (m.bitsPerSample == 0) {
        m.bitsPerSample = 16;
    }
    // Rounds up to whole bytes, so 12 bits take 2. Stereo at 16 bits and 44,100 Hz then gives a
    // blockAlign of 4 and a byteRate of 176,400.
    const auto bytes = std::max<std::uint64_t>(1, (m.bitsPerSample + 7u) / 8u);
    const auto channels = std::uint64_t(std::max(1, timeline.channelCount));
    const auto rate = std::uint64_t(std::max(0.0, timeline.sampleRate));
    const auto length = std::uint64_t(std::max<qint64>(0, timeline.length));
    m.blockAlign = std::uint16_t(channels * bytes);
    m.byteRate = std::uint32_t(rate * channels * bytes);
    m.channels = std::uint16_t(channels);
    m.dataSize = length * channels * bytes;
    // Divides by the timeline's own rate, including a fraction that the whole-number header field
    // drops.
    m.duration = timeline.sampleRate > 0 ? double(length) / timeline.sampleRate : 0.0;
    m.sampleCount = length;
    m.sampleRate = std::uint32_t(rate);
    return m;
}

} // namespace kolibra
