#pragma once

#include "calls/CallParameters.h"

namespace kolibra {

/** Frames of one length a hop apart, and the bins of the searched band at that length. */
struct FrameGrid {
    int fftSize = 128;
    int hop = 128;
    /** Bins of the searched band, [firstBin, endBin), within 1 to fftSize/2 - 2. */
    int firstBin = 1;
    int endBin = 1;

    int binCount() const { return fftSize / 2; }
};

/**
 * How a detection looks at the recording, derived from it and the parameters. The detection pass reads
 * frames of about 0.3 ms of real time, back to back; each stretch it finds is measured on frames twice as
 * long (bins about 1.5 kHz apart) an eighth of their length apart. Lengths are set in real time, so a
 * time-expanded file is analysed as its real-time original would be.
 */
struct CallAnalysis {
    double sampleRate = 0; ///< file Hz
    double factor = 1;     ///< real frequency = file frequency × factor
    FrameGrid detection;
    FrameGrid measurement;
    /** Frames of the detection pass per block of the noise floor (about a quarter of a second). */
    int blockFrames = 256;
    /** File samples of the minimum and maximum durations and of the merge gap. */
    double minDurationSamples = 0;
    double maxDurationSamples = 0;
    double mergeGapSamples = 0;
    /** The threshold as a power ratio. */
    double thresholdRatio = 1;

    /** Real hertz between the bins of a grid. */
    double binHz(const FrameGrid& grid) const { return sampleRate * factor / grid.fftSize; }
    /** Real seconds of a file sample position. */
    double realSeconds(double fileSamples) const { return fileSamples / (sampleRate * factor); }
};

/** The analysis of a recording searched with these parameters (which parameterProblem() accepts). */
CallAnalysis callAnalysis(const CallDetectionInput& input, const CallDetectionParameters& parameters);

} // namespace kolibra
