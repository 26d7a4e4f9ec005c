#pragma once

#include "audio/SampleArray.h"
#include "audio/TimelineReading.h"
#include "host/WavMetadata.h"

#include <memory>
#include <optional>

namespace kolibra {

/** What the streamed players read: a sequence too large, too partial or too slow to play from memory. */
struct StreamedSource {
    int channelCount = 0;
    double duration = 0.0;
    AudioRangeReader readSampleRange;
    double sampleRate = 0.0;
};

/** Shared and never changed; a new source is a new pointer, so players can tell a change. */
using StreamedSourcePtr = std::shared_ptr<const StreamedSource>;

/** What decides whether there is a streamed source. */
struct StreamedSourceInputs {
    AudioRangeReader readAudioRange;
    SampleChannels channels; // the audio window
    double duration = 0.0;
    double sampleRate = 0.0;
    std::optional<WavMetadata> metadata;
    bool timeExpansionApplied = false;
};

/**
 * The streamed source for these inputs, or null. There is one only when the sequence is readable, its
 * channel count, sample count, rate and duration are positive and finite, and either time expansion
 * is applied to playback or the audio window holds only part of the sequence: a fully decoded sequence
 * played without time expansion goes to the in-memory player.
 */
StreamedSourcePtr makeStreamedSource(const StreamedSourceInputs& inputs);

/** Time expansion is applied to playback: the setting is on and the factor is finite and above 1. */
bool timeExpansionApplied(bool applyTimeExpansionToPlayback, double timeExpansionFactor);

/** The playback rate, divided by the time-expansion factor when the setting is on (a bad factor counts as 1).
 */
double effectivePlaybackRate(double playbackRate, bool applyTimeExpansionToPlayback,
                             double timeExpansionFactor);

} // namespace kolibra
