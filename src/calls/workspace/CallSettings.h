#pragma once

#include "calls/CallParameters.h"

namespace kolibra {

class KvStore;

/** The calls dialog's settings: what the detector looks for, and whether files open at auto level. */
struct CallSettings {
    CallDetectionParameters parameters;
    /** Each file that opens gets the spectrogram threshold and contrast of its noise floor. */
    bool autoLevel = false;

    bool operator==(const CallSettings&) const = default;
};

/**
 * The parameters a detection can run with, however the dialog's fields left them: a value that is not a
 * finite number takes its default, the band starts at 0 Hz or above and spans at least 1 kHz, the
 * threshold lies within 1 to 60 dB, the durations last at least 0.1 ms with the longest not below the
 * shortest, the merge gap is 0 or more and the channel is one of `channelCount` (at least the first).
 */
CallDetectionParameters usableParameters(CallDetectionParameters parameters, int channelCount);

/** The stored settings, or the defaults; each stored field that is not a number (or a boolean) is
 * ignored, and the parameters are made usable. */
CallSettings loadCallSettings(const KvStore& store);
/** Stores the settings for the next sessions, as the dialog's "Save as default" does. */
void storeCallSettings(KvStore& store, const CallSettings& settings);

} // namespace kolibra
