#pragma once

#include "audio/AudioOutput.h"

#include <vector>

namespace kolibra {

/**
 * An output without a device: it renders blocks only when asked, so that players can be heard by
 * tests and measured by benchmarks. Its clock counts the frames handed out.
 */
class OfflineAudioOutput : public AudioOutput {
public:
    explicit OfflineAudioOutput(double sampleRate = 48000.0) : m_sampleRate(sampleRate) {}
    ~OfflineAudioOutput() override;

    std::unique_ptr<AudioStream> open(int channels, int blockFrames, BlockRenderer render) override;

    /** When false, open() fails as it does without a device. */
    void setAvailable(bool available) { m_available = available; }
    double sampleRate() const { return m_sampleRate; }
    bool isOpen() const { return m_stream != nullptr; }
    int openCount() const { return m_openCount; }
    int channels() const;
    int blockFrames() const;

    /**
     * The next `frames` frames of the open stream, one array per channel, rendering whole blocks as a
     * device does. Without an open stream the frames are silence of one channel.
     */
    std::vector<std::vector<float>> take(qsizetype frames);
    /** The same, first channel only. */
    std::vector<float> takeMono(qsizetype frames);

private:
    class Stream;
    friend class Stream;

    double m_sampleRate;
    bool m_available = true;
    int m_openCount = 0;
    Stream* m_stream = nullptr;
};

} // namespace kolibra
