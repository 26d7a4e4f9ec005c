#pragma once

#include "audio/SampleArray.h"
#include "audio/Timeline.h"
#include "audio/TimelineReading.h"
#include "host/WavMetadata.h"

#include <QFuture>
#include <functional>
#include <optional>

namespace kolibra {

/**
 * The samples of a range as an edit leaves them, from the samples read there. It runs on a worker
 * thread, so it must touch nothing but its argument and what it holds by value.
 */
using ChannelRewrite = std::function<SampleChannels(SampleChannels read)>;

/** The timeline without [range.start, range.end): the time is removed from every channel. */
TimelinePtr deleteTimelineRange(const Timeline& timeline, SampleRange range);

/** The timeline with the (clamped) range replaced by one buffer segment made of `channels`. */
TimelinePtr replaceWithChannels(const Timeline& timeline, SampleRange range, const SampleChannels& channels);

/** replaceWithChannels of `rewrite(read)`, computed on a worker thread, for samples already read. */
QFuture<TimelinePtr> replaceWithRewritten(TimelinePtr timeline, SampleRange range, SampleChannels read,
                                          ChannelRewrite rewrite);

/**
 * Reads the clamped range, rewrites its samples on a worker thread and writes them back with
 * replaceWithChannels. Only the range is read and copied; the rest of the timeline is shared.
 */
QFuture<TimelinePtr> rewriteTimelineRange(TimelinePtr timeline, SampleRange range, ChannelRewrite rewrite,
                                          FileRangeReader readFileRange);

/** The samples of every channel, or of `channel` only, set to 0. */
QFuture<TimelinePtr> silenceTimelineRange(TimelinePtr timeline, SampleRange range, std::optional<int> channel,
                                          FileRangeReader readFileRange);

/** The samples of every channel, or of `channel` only, multiplied by `gain` and clipped to ±1. */
QFuture<TimelinePtr> scaleTimelineRange(TimelinePtr timeline, SampleRange range, double gain,
                                        std::optional<int> channel, FileRangeReader readFileRange);

/**
 * The clip inserted at `position` (truncated, clamped to the timeline): one buffer segment as long as
 * the clip's first array, clip channel 0 standing in for channels the clip lacks. An empty clip
 * changes nothing and gives the timeline itself.
 */
TimelinePtr insertClip(const TimelinePtr& timeline, double position, const SampleChannels& clip);

/**
 * `samples` written over `channel` from `position`, cut where the timeline ends; the other channels
 * keep their samples and the length stays. Empty samples, a channel the timeline lacks or a position at
 * the end change nothing and give the timeline itself.
 */
QFuture<TimelinePtr> overwriteChannel(TimelinePtr timeline, double position, int channel,
                                      const SampleArray& samples, FileRangeReader readFileRange);

/** `channels` with every channel, or `channel` only, replaced by zeros. */
SampleChannels silenceChannels(SampleChannels channels, std::optional<int> channel);

/**
 * The header values of an edited timeline: the current metadata (or 16-bit PCM without one) with the
 * rate, channel count, length and every size derived from them recomputed, so they agree again.
 */
WavMetadata deriveEditedMetadata(const std::optional<WavMetadata>& current, const Timeline& timeline);

} // namespace kolibra
