/*
 * Decides whether a sequence is streamed and how fast it plays. The functions keep no state: the
 * caller works out whether time expansion applies and passes the answer in with the other inputs.
 */
#include "audio/StreamedSource.h"

#include <cmath>

namespace kolibra {

namespace {
bool positiveFinite(double value) {
    return std::isfinite(value) && value > 0;
}
} // namespace

StreamedSourcePtr makeStreamedSource(const StreamedSourceInputs& in) {
    if (!in.readAudioRange) {
        return nullptr;
    }
    const int channelCount = in.metadata ? int(in.metadata->channels) : int(in.channels.size());
    // Without metadata the length is derived: 10 s at 48000 Hz counts as 480000 samples.
    const double sampleCount =
        in.metadata ? double(in.metadata->sampleCount) : std::round(in.duration * in.sampleRate);
    if (channelCount <= 0 || !positiveFinite(sampleCount) || !positiveFinite(in.sampleRate) ||
        !positiveFinite(in.duration)) {
        return nullptr;
    }
    // The first channel stands for the whole window. An empty window counts as 0 samples, hence as
    // partial, and leads to streaming.
    const double windowSamples = in.channels.empty() ? 0.0 : double(in.channels.front().size());
    const bool partialPreview = windowSamples < sampleCount;
    if (!in.timeExpansionApplied && !partialPreview) {
        return nullptr;
    }
    return std::make_shared<const StreamedSource>(
        StreamedSource{channelCount, in.duration, in.readAudioRange, in.sampleRate});
}

bool timeExpansionApplied(bool applyTimeExpansionToPlayback, double timeExpansionFactor) {
    return applyTimeExpansionToPlayback && std::isfinite(timeExpansionFactor) && timeExpansionFactor > 1;
}

double effectivePlaybackRate(double playbackRate, bool applyTimeExpansionToPlayback,
                             double timeExpansionFactor) {
    if (!applyTimeExpansionToPlayback) {
        return playbackRate;
    }
    // Rate 1 with factor 10 gives 0.1. Unlike timeExpansionApplied, this also uses factors below
    // 1: 0.5 doubles the rate.
    return playbackRate / (positiveFinite(timeExpansionFactor) ? timeExpansionFactor : 1.0);
}

} // namespace kolibra
