#pragma once

#include "calls/Call.h"
#include "calls/CallAnalysis.h"

#include <QtGlobal>
#include <span>
#include <vector>

namespace kolibra {

class FramePowers;

/** A stretch where the detection pass found sound above the noise floor, to be measured. */
struct CallCandidate {
    /** File samples covered by its frames above the threshold. */
    qint64 startSample = 0;
    qint64 endSample = 0;
    /** Bins where it rose above the threshold, [firstBin, endBin). */
    int firstBin = 0;
    int endBin = 0;
    /** Mean noise power per bin where it lies. */
    std::vector<float> floor;
};

/**
 * The calls of a candidate, measured on frames a small hop apart: their edges to a fraction of a
 * millisecond, their frequencies between bins. A candidate may hold none (a click, a burst of broadband
 * noise, sound too short or too long) or several (sounds the detection pass joined that lie further
 * apart than the merge gap). `samples` are the file samples from `samplesStart`, reaching at least one
 * frame length beyond the candidate on each side where the recording has them. Times and frequencies
 * are real; the channel and interval are left to the caller.
 */
std::vector<Call> measureCandidate(std::span<const float> samples, qint64 samplesStart,
                                   const CallCandidate& candidate, const CallAnalysis& analysis,
                                   FramePowers& powers);

} // namespace kolibra
