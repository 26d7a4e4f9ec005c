#pragma once

#include <optional>
#include <vector>

namespace kolibra {

/**
 * One detected call, measured from the signal. Times are real seconds from the start of the file and
 * frequencies real hertz: for a time-expanded file, file time = time × factor and file frequency =
 * frequency / factor (see CallDetectionResult::interpretationFactor).
 */
struct Call {
    int channel = 0;
    /** First and last instants where the call stands out of the noise, s. */
    double start = 0;
    double end = 0;
    /** Frequency of maximum energy and its level, Hz and dB re a full-scale sine (dBFS). */
    double peakFrequency = 0;
    double peakLevelDb = 0;
    /** Highest and lowest frequency the call reaches above the noise, Hz. */
    double highFrequency = 0;
    double lowFrequency = 0;
    /** Frequency at the call's start and end, Hz. */
    double startFrequency = 0;
    double endFrequency = 0;
    /** Frequency where the call's slope is lowest in its final part, Hz. */
    double characteristicFrequency = 0;
    /** From the previous call's start to this call's start, s; none for the first call. */
    std::optional<double> interval;
    /** The call's power over the noise power in its own band, dB. */
    double snrDb = 0;

    double duration() const { return end - start; }
    double bandwidth() const { return highFrequency - lowFrequency; }
};

/**
 * The background noise of a recording, per frequency: the typical level of the running noise floor
 * over the whole range searched, as a one-sided power spectral density in dB re full scale² per file
 * hertz (white noise of variance σ² at rate r reads 10·log10(2σ²/r) everywhere). Bin k stands for the
 * file frequency k × binSpacing.
 */
struct NoiseFloor {
    double sampleRate = 0; ///< file Hz
    double binSpacing = 0; ///< file Hz
    std::vector<float> density;

    bool isEmpty() const { return density.empty(); }
};

/** What a detection found: the calls in time order and the recording's noise floor. */
struct CallDetectionResult {
    std::vector<Call> calls;
    NoiseFloor noiseFloor;
    /** The factor the calls were measured with (CallDetectionInput::interpretationFactor). */
    double interpretationFactor = 1;
};

} // namespace kolibra
