#pragma once

#include "audio/RangeResult.h"
#include "audio/Timeline.h"

#include <QFuture>
#include <functional>

class QObject;

namespace kolibra {

/** Reads a range of a WAV file (path, start sample, sample count), as the sample-range command does. */
using FileRangeReader = std::function<QFuture<RangeResult>(const QString&, qint64, qint64)>;
/** Reads a range of the open sequence (start sample, sample count). */
using AudioRangeReader = std::function<QFuture<RangeResult>(qint64, qint64)>;

/** File segments are read from the host in pieces of at most this many samples per channel… */
constexpr qint64 maxFileReadSamples = 2'000'000;
/** …and of at most this many bytes of samples in all, so that a file of many channels is read in
 * shorter pieces instead of answers of gigabytes. */
constexpr qint64 maxReadSampleBytes = 64LL * 1024 * 1024;

/** Frames per read of a file with `channelCount` channels: 2,000,000, fewer past 8 channels. */
qint64 framesPerRead(int channelCount);

/** Reads [startSample, startSample + sampleCount) of the timeline, clamped to it. */
QFuture<RangeResult> readTimelineRange(TimelinePtr timeline, double startSample, double sampleCount,
                                       FileRangeReader readFileRange);

/**
 * Reads `sampleCount` samples from `startSample` with `reader`, chunk by chunk, returning to the event
 * loop of `context`'s thread between chunks so that a long read leaves the interface responsive.
 */
QFuture<RangeResult> readInChunks(AudioRangeReader reader, qint64 sampleCount, double sampleRate,
                                  QObject* context, qint64 startSample, qint64 maxChunkSamples);

/**
 * The progressive audio source `readAudioRange` over one version of the sequence: holders of it keep
 * reading that version even after an edit. Without a timeline it answers an empty range at once.
 */
AudioRangeReader makeAudioRangeReader(TimelinePtr timeline, FileRangeReader readFileRange);

} // namespace kolibra
