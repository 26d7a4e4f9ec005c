#pragma once

#include "calls/CallParameters.h"

namespace kolibra {

/**
 * How a detection looks at the recording, derived from it and the parameters. Frames are about 0.6 ms
 * of real time (bins about 1.5 kHz apart), set in real time so that a time-expanded file is analysed as
 * its real-time original would be. The detection pass reads them back to back; each stretch it finds is
 * measured on frames an eighth of their length apart.
 */
struct CallAnalysis {
    double sampleRate = 0; ///< file Hz
    double factor = 1;     ///< real frequency = file frequency × factor
    int fftSize = 256;
    int hop = 256;
    int fineHop = 32;
    /** Bins of the searched band, [firstBin, endBin), within 1 to fftSize/2 - 2. */
    int firstBin = 1;
    int endBin = 1;
    /** Frames of the detection pass per block of the noise floor (about a quarter of a second). */
    int blockFrames = 256;
    /** File samples of the minimum and maximum durations and of the merge gap. */
    double minDurationSamples = 0;
    double maxDurationSamples = 0;
    double mergeGapSamples = 0;
    /** The threshold as a power ratio. */
    double thresholdRatio = 1;

    int binCount() const { return fftSize / 2; }
    /** Real hertz between bins. */
    double binHz() const { return sampleRate * factor / fftSize; }
    /** Real seconds of a file sample position. */
    double realSeconds(double fileSamples) const { return fileSamples / (sampleRate * factor); }
};

/** The analysis of a recording searched with these parameters (which parameterProblem() accepts). */
CallAnalysis callAnalysis(const CallDetectionInput& input, const CallDetectionParameters& parameters);

} // namespace kolibra
