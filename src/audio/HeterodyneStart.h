#pragma once

#include "audio/SampleArray.h"
#include "audio/StreamedSource.h"

namespace kolibra {

/** How a heterodyne player starts: where, over which loop, at which beat frequency, from which source. */
struct HeterodyneStart {
    /** Where the sound starts (file time, s). */
    double startTime = 0.0;
    /** The loop: the selection, or the whole sequence (file time, s). */
    double loopStartTime = 0.0;
    double endTime = 0.0;
    /** The beat frequency (real Hz). */
    double frequency = 0.0;
    /** soundFormatSampleRate / sampleRate × timeExpansionFactor: file frequencies to real ones. */
    double interpretationFactor = 1.0;
    bool loop = true;
    /** The streamed player's source. */
    StreamedSourcePtr source;
    /** The in-memory player's source: the first channel of the audio window, at `sampleRate`. */
    SampleArray samples;
    double sampleRate = 0.0;
};

} // namespace kolibra
