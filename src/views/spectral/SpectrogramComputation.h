#pragma once

#include "views/spectral/SpectrogramFrames.h"

#include <span>

namespace kolibra {

/** Samples between successive frame starts: max(1, floor(N·(1 - overlap/100))). */
int spectrogramHopSize(int fftSize, double overlap);

/**
 * Cuts the part of a channel that a job needs, the range widened by one frame length on each
 * side where the channel has samples, into a request (id 0; the engine numbers it). The request
 * shares the channel's storage.
 */
SpectrogramRequest cutSpectrogramSegment(const SampleArray& channel, std::int64_t channelStartSample,
                                         std::int64_t startSample, std::int64_t endSample, int fftSize,
                                         double overlap, const QString& windowKind);

/**
 * The frames of one request: from one frame length before its range to one after, wherever the
 * segment has samples, never zero-padded. Throws std::invalid_argument for a size that is not a
 * power of two. The frames are written into `storage`, whose memory is reused when it is large
 * enough (a caller that draws many blocks one after another hands back the last one).
 */
SpectrogramFrames computeSpectrogramFrames(const SpectrogramRequest& request,
                                           std::vector<float> storage = {});

} // namespace kolibra
