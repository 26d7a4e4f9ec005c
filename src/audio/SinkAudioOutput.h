#pragma once

#include "audio/AudioOutput.h"

namespace kolibra {

/**
 * The platform's default audio output at its preferred rate, through an audio sink in pull mode. One
 * stream per start; without an output device, opening logs why and answers nothing.
 */
class SinkAudioOutput : public AudioOutput {
public:
    std::unique_ptr<AudioStream> open(int channels, int blockFrames, BlockRenderer render) override;
};

} // namespace kolibra
