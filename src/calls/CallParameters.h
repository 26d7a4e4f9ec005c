#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

namespace kolibra {

/**
 * What the call detector looks for, in real units: a time-expanded recording is searched at the
 * frequencies and durations the animal produced, not at those stored in the file.
 */
struct CallDetectionParameters {
    /** The band searched, real Hz; the top is lowered to the interpreted Nyquist frequency. */
    double bandMinHz = 15'000;
    double bandMaxHz = 150'000;
    /** How far above the per-frequency noise floor a sound must rise to be detected, dB. */
    double thresholdDb = 12;
    /** Shorter detections are dropped, ms. */
    double minDurationMs = 1;
    /** Detections separated by less than this are one call, ms. */
    double mergeGapMs = 2;
    /** Longer detections are steady sounds (insects, rain, machinery), not calls, and are dropped, ms. */
    double maxDurationMs = 100;
    /** The channel analysed, counted from 0. */
    int channel = 0;

    bool operator==(const CallDetectionParameters&) const = default;
};

/** The range of a recording searched for calls and how its time and frequency are read. */
struct CallDetectionInput {
    /** The declared sample rate of the file, Hz. */
    double sampleRate = 0;
    /** Real frequency = file frequency × factor, real time = file time / factor (1 for real-time files). */
    double interpretationFactor = 1;
    /** File samples [firstSample, firstSample + sampleCount) of the channel are searched. */
    qint64 firstSample = 0;
    qint64 sampleCount = 0;

    /** The real sample rate: sampleRate × interpretationFactor. */
    double interpretedSampleRate() const { return sampleRate * interpretationFactor; }
};

/** The band actually searched, real Hz. */
struct SearchBand {
    double minHz = 0;
    double maxHz = 0;
    bool isEmpty() const { return !(maxHz > minHz); }
};

/** The parameters' band with its top clamped to half the interpreted sample rate (empty when nothing is
 * left). */
SearchBand searchBand(const CallDetectionParameters& parameters, double interpretedSampleRate);

/**
 * Why the parameters cannot be used, naming the first wrong field in English ("the band's low edge
 * must be below its high edge"), or nothing when they can: finite values, 0 <= low < high, threshold
 * above 0 dB, 0 < minimum duration <= maximum duration, merge gap >= 0, channel >= 0.
 */
std::optional<QString> parameterProblem(const CallDetectionParameters& parameters);

} // namespace kolibra
