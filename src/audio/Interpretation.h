#pragma once

namespace kolibra {

// How file time and frequency are read: recordings of time-expansion detectors are stored slowed down,
// so real time = file time / factor and real frequency = file frequency × factor.

/** `soundFormatSampleRate` / `sampleRate` × `timeExpansionFactor`. */
inline double frequencyInterpretationFactor(double soundFormatSampleRate, double sampleRate,
                                            double timeExpansionFactor) {
    return soundFormatSampleRate / sampleRate * timeExpansionFactor;
}

/** `soundFormatSampleRate` × `timeExpansionFactor`: the rate shown in the top bar. */
inline double interpretedSampleRate(double soundFormatSampleRate, double timeExpansionFactor) {
    return soundFormatSampleRate * timeExpansionFactor;
}

} // namespace kolibra
