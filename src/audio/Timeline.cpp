/*
 * Builds immutable versions of a sample sequence out of shared segments, which point either at a
 * range of a file or at arrays in memory. The timeline constructors collect segments and hand them
 * to makeTimeline, which gives the version its id and total length. Edits go through
 * replaceTimelineRange, which walks the old segments, reuses those outside the range, cuts those
 * at its edges with sliceSegment and builds a new timeline from the list. The old timeline stays
 * as it was, so its holders can go on using it.
 */
#include "audio/Timeline.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace kolibra {

namespace {

// Atomic because edits build segments and timelines on worker threads while other threads may do
// the same.
std::atomic<quint64> timelineCounter{0};
std::atomic<quint64> segmentCounter{0};

// NaN has to be caught first: std::clamp would pass it through, and converting it to an integer is
// undefined. Infinities clamp to 0 or to the length.
qint64 wholeClamped(double value, qint64 length) {
    if (std::isnan(value)) {
        return 0;
    }
    return qint64(std::clamp(std::trunc(value), 0.0, double(length)));
}

} // namespace

QString nextTimelineId() {
    return QStringLiteral("timeline-%1").arg(++timelineCounter);
}

QString nextSegmentId() {
    return QStringLiteral("segment-%1").arg(++segmentCounter);
}

// The bounds may come in either order. With length 8, a start of 10.9 and an end of 3.2 become 8
// and 3 and are returned as {3, 8}.
SampleRange clampSampleRange(double start, double end, qint64 length) {
    const qint64 limit = std::max<qint64>(0, length);
    const qint64 a = wholeClamped(start, limit);
    const qint64 b = wholeClamped(end, limit);
    return {std::min(a, b), std::max(a, b)};
}

TimelinePtr makeTimeline(double sampleRate, int channelCount, std::vector<SegmentPtr> segments) {
    auto timeline = std::make_shared<Timeline>();
    timeline->id = nextTimelineId();
    timeline->sampleRate = sampleRate;
    timeline->channelCount = std::max(1, channelCount);
    // Segments must not be null here. The lengths are summed before the list is moved away below.
    for (const SegmentPtr& segment : segments) {
        timeline->length += segment->length;
    }
    timeline->segments = std::move(segments);
    return timeline;
}

SegmentPtr makeFileSegment(const QString& path, qint64 startSample, qint64 length, int channelCount,
                           std::shared_ptr<const void> keepAlive) {
    auto segment = std::make_shared<Segment>();
    segment->id = nextSegmentId();
    segment->kind = SegmentKind::File;
    segment->length = length;
    segment->channelCount = channelCount;
    segment->path = path;
    segment->startSample = startSample;
    segment->keepAlive = std::move(keepAlive);
    return segment;
}

TimelinePtr timelineFromFile(const QString& path, double sampleRate, int channelCount, double sampleCount) {
    // The test comes before the cast, which would be undefined for NaN or infinity. A fraction
    // such as 0.5 truncates to 0 and gives no segment.
    const qint64 length = std::isfinite(sampleCount) && sampleCount > 0 ? qint64(sampleCount) : 0;
    std::vector<SegmentPtr> segments;
    if (length > 0) {
        segments.push_back(makeFileSegment(path, 0, length, std::max(1, channelCount)));
    }
    return makeTimeline(sampleRate, channelCount, std::move(segments));
}

TimelinePtr timelineFromMetadata(const QString& path, const WavMetadata& metadata) {
    return timelineFromFile(path, metadata.sampleRate, metadata.channels, double(metadata.sampleCount));
}

TimelinePtr timelineFromChannels(const SampleChannels& channels, double sampleRate) {
    const int channelCount = std::max(1, int(channels.size()));
    std::vector<SegmentPtr> segments;
    // Without samples the result is null, which must not reach makeTimeline, so the timeline then
    // has no segments.
    if (SegmentPtr segment = makeBufferSegment(channels, channelCount)) {
        segments.push_back(std::move(segment));
    }
    return makeTimeline(sampleRate, channelCount, std::move(segments));
}

SegmentPtr makeBufferSegment(const SampleChannels& channels, int channelCount, std::optional<qint64> length) {
    const qint64 count = length.value_or(channels.empty() ? 0 : channels.front().size());
    if (count <= 0) {
        return nullptr;
    }
    auto segment = std::make_shared<Segment>();
    segment->id = nextSegmentId();
    segment->kind = SegmentKind::Buffer;
    segment->length = count;
    segment->channelCount = std::max(1, channelCount);
    for (int k = 0; k < segment->channelCount; ++k) {
        if (channels.empty()) {
            segment->channels.push_back(SampleArray::zeros(count));
        } else {
            const SampleArray& source = std::size_t(k) < channels.size() ? channels[k] : channels.front();
            // Arrays never change, so one of the right length is shared rather than copied.
            segment->channels.push_back(source.size() == count ? source : source.copied(0, count));
        }
    }
    return segment;
}

SegmentPtr sliceSegment(const Segment& segment, qint64 offset, qint64 count) {
    // The start is clamped first because the room left depends on it: offset 90 and count 30 in a
    // segment of 100 give start 90 and length 10.
    const qint64 start = std::clamp<qint64>(offset, 0, segment.length);
    const qint64 length = std::clamp<qint64>(count, 0, segment.length - start);
    if (length == 0) {
        return nullptr;
    }
    // A slice points into the same file: startSample 1000 and offset 20 give 1020. keepAlive goes
    // along, so the content stays readable while a slice of it exists.
    if (segment.kind == SegmentKind::File) {
        return makeFileSegment(segment.path, segment.startSample + start, length, segment.channelCount,
                               segment.keepAlive);
    }
    auto slice = std::make_shared<Segment>();
    slice->id = nextSegmentId();
    slice->kind = SegmentKind::Buffer;
    slice->length = length;
    slice->channelCount = segment.channelCount;
    // The arrays never change, so the slice shares them instead of copying.
    for (const SampleArray& channel : segment.channels) {
        slice->channels.push_back(channel.mid(start, length));
    }
    return slice;
}

// Replacing [80, 120) in segments of 100 and 50 samples gives the first 80 samples of the first,
// the new segments, then the last 30 of the second.
TimelinePtr replaceTimelineRange(const Timeline& timeline, SampleRange range,
                                 const std::vector<SegmentPtr>& newSegments) {
    const SampleRange r = clampSampleRange(double(range.start), double(range.end), timeline.length);
    const qint64 s = r.start;
    const qint64 e = r.end;
    std::vector<SegmentPtr> out;
    // A range can overlap several segments, but the new ones go in once, at the first overlap.
    bool placed = false;
    const auto place = [&] {
        if (!placed) {
            out.insert(out.end(), newSegments.begin(), newSegments.end());
            placed = true;
        }
    };
    // A part that is the whole segment is the segment itself: nothing is cut, nothing renamed.
    const auto emitPart = [&](const SegmentPtr& segment, qint64 offset, qint64 count) {
        if (offset == 0 && count == segment->length) {
            out.push_back(segment);
        } else if (SegmentPtr part = sliceSegment(*segment, offset, count)) {
            out.push_back(std::move(part));
        }
    };

    qint64 a = 0;
    for (const SegmentPtr& segment : timeline.segments) {
        const qint64 b = a + segment->length;
        // Segments that merely touch the range get past this test, because an insertion at a
        // boundary has to see them.
        if (b < s || a > e) {
            out.push_back(segment);
        } else if (s == e) {
            // An insertion at a boundary lands after the segment that ends there. The next segment
            // starts at the same point, finds placed set and is kept whole.
            if (!placed && s <= b) {
                if (s > a) {
                    emitPart(segment, 0, s - a);
                }
                place();
                if (s < b) {
                    emitPart(segment, s - a, b - s);
                }
            } else {
                out.push_back(segment);
            }
        } else if (b <= s || a >= e) {
            out.push_back(segment);
        } else {
            if (s > a) {
                emitPart(segment, 0, s - a);
            }
            place();
            if (e < b) {
                emitPart(segment, e - a, b - e);
            }
        }
        a = b;
    }
    // Takes effect when the timeline has no segments, so that inserting into an empty sequence
    // works.
    place();
    return makeTimeline(timeline.sampleRate, timeline.channelCount, std::move(out));
}

} // namespace kolibra
