#pragma once

#include "audio/SampleArray.h"
#include "host/WavMetadata.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace kolibra {

enum class SegmentKind { File, Buffer };

/** A piece of the sequence: a range of a WAV file on disk, or a block of samples in memory. Immutable. */
struct Segment {
    QString id;
    SegmentKind kind = SegmentKind::Buffer;
    qint64 length = 0;
    int channelCount = 1;
    // File segments.
    QString path;
    qint64 startSample = 0;
    /** Keeps `path` readable when it names content a save has replaced; null for ordinary files. */
    std::shared_ptr<const void> keepAlive;
    // Buffer segments: one array of `length` samples per channel.
    SampleChannels channels;
};

using SegmentPtr = std::shared_ptr<const Segment>;

/** One version of the sequence, the concatenation of its segments. Every change makes a new timeline. */
struct Timeline {
    QString id;
    double sampleRate = 0.0;
    int channelCount = 1;
    qint64 length = 0;
    std::vector<SegmentPtr> segments;
};

using TimelinePtr = std::shared_ptr<const Timeline>;

/** Half-open range of absolute sample indices. */
struct SampleRange {
    qint64 start = 0;
    qint64 end = 0;
};

QString nextTimelineId();
QString nextSegmentId();

/** Orders the bounds, truncates them to whole numbers and clamps them to 0 … length. */
SampleRange clampSampleRange(double start, double end, qint64 length);

/** A file-backed timeline of one segment at sample 0 of `path` (none when the length is 0). */
TimelinePtr timelineFromMetadata(const QString& path, const WavMetadata& metadata);
/** The same from the header values; a sample count that is not positive and finite gives length 0. */
TimelinePtr timelineFromFile(const QString& path, double sampleRate, int channelCount, double sampleCount);
TimelinePtr timelineFromChannels(const SampleChannels& channels, double sampleRate);
TimelinePtr makeTimeline(double sampleRate, int channelCount, std::vector<SegmentPtr> segments);

/**
 * A buffer segment holding `channelCount` arrays of `length` samples, or nothing when `length` ≤ 0.
 * Channel k is array k (array 0 when k is missing, zeros without arrays), cut or padded with zeros.
 */
SegmentPtr makeBufferSegment(const SampleChannels& channels, int channelCount,
                             std::optional<qint64> length = std::nullopt);
SegmentPtr makeFileSegment(const QString& path, qint64 startSample, qint64 length, int channelCount,
                           std::shared_ptr<const void> keepAlive = nullptr);
SegmentPtr sliceSegment(const Segment& segment, qint64 offset, qint64 count);

/** The timeline with [range.start, range.end) replaced by `newSegments`; an empty range inserts. */
TimelinePtr replaceTimelineRange(const Timeline& timeline, SampleRange range,
                                 const std::vector<SegmentPtr>& newSegments);

} // namespace kolibra
