#pragma once

#include <QtGlobal>
#include <functional>
#include <memory>

namespace kolibra {

/** One block of output samples, planar: channel c's frames start at data + c × frames. */
struct AudioBlock {
    float* data = nullptr;
    int frames = 0;
    int channels = 0;

    float* channel(int c) const { return data + qsizetype(c) * frames; }
};

/** Fills one whole block. It runs on the output's callback path and must never wait for data. */
using BlockRenderer = std::function<void(const AudioBlock&)>;

/** An open output stream; destroying it stops the callbacks and closes the device. */
class AudioStream {
public:
    virtual ~AudioStream() = default;
    /** Frames per second the stream plays. */
    virtual double sampleRate() const = 0;
    /** Seconds of output played so far: the running clock. */
    virtual double time() const = 0;
};

/** Where the players send their sound: the default device, or an offline renderer. */
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    /**
     * Opens a stream at the output's rate with `channels` channels, rendered `blockFrames` frames at a
     * time; null when there is no output to play on.
     */
    virtual std::unique_ptr<AudioStream> open(int channels, int blockFrames, BlockRenderer render) = 0;
};

} // namespace kolibra
