#pragma once

#include "audio/AudioOutput.h"
#include "audio/HeterodyneStart.h"
#include "audio/HeterodyneSynthesizer.h"
#include "audio/PlaybackCallbacks.h"
#include "audio/SoundPlayer.h"

#include <QObject>
#include <memory>

namespace kolibra {

/** The heterodyne over a sequence in memory (the first channel of the audio window), looping. */
class BufferHeterodynePlayer : public QObject, public SoundPlayer {
    Q_OBJECT

public:
    static constexpr int blockFrames = 2048;

    BufferHeterodynePlayer(AudioOutput& output, HeterodyneCallbacks callbacks, QObject* parent = nullptr);
    ~BufferHeterodynePlayer() override;

    void start(const HeterodyneStart& options);
    void stop(bool resetPosition = false);
    /** Stops at position 0 and lets go of the samples. */
    void release() override;
    void seek(double seconds, double sampleRate);
    /** Heard from the next block on, without restart or phase jump. */
    void setFrequency(double hz) { m_frequency = hz; }
    double currentTime(double sampleRate) const { return m_position / sampleRate; }
    bool active() const { return m_stream != nullptr; }
    bool sounding() const override { return active(); }
    double positionSample() const { return m_position; }
    double frequency() const { return m_frequency; }
    /** Source samples per output sample; 0 while stopped. */
    double step() const { return m_synthesizer ? m_synthesizer->step() : 0.0; }

private:
    void render(const AudioBlock& block);

    AudioOutput& m_output;
    HeterodyneCallbacks m_callbacks;
    std::unique_ptr<AudioStream> m_stream;
    std::unique_ptr<HeterodyneSynthesizer> m_synthesizer;
    SampleArray m_samples;
    LoopRange m_loop;
    double m_frequency = 0.0;
    double m_position = 0.0;
};

} // namespace kolibra
