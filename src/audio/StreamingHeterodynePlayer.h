#pragma once

#include "audio/AudioOutput.h"
#include "audio/HeterodyneStart.h"
#include "audio/HeterodyneSynthesizer.h"
#include "audio/PlaybackCallbacks.h"
#include "audio/SoundPlayer.h"
#include "audio/StreamChunkCache.h"

#include <QObject>
#include <memory>

namespace kolibra {

/**
 * The heterodyne over a streamed source, looping, from the same kind of chunk cache as the streamed
 * player. The block callback never waits: missing data give silence and the position waits for them.
 */
class StreamingHeterodynePlayer : public QObject, public SoundPlayer {
    Q_OBJECT

public:
    static constexpr int blockFrames = 2048;

    StreamingHeterodynePlayer(AudioOutput& output, HeterodyneCallbacks callbacks, QObject* parent = nullptr);
    ~StreamingHeterodynePlayer() override;

    void start(const HeterodyneStart& options);
    void stop(bool resetPosition = false);
    void release() override;
    void seek(double seconds);
    void setFrequency(double hz) { m_frequency = hz; }
    /** The position in seconds; `sampleRate` serves when there is no source. */
    double currentTime(double sampleRate) const;
    bool active() const { return m_stream != nullptr; }
    bool sounding() const override { return active(); }
    double positionSample() const { return m_position; }
    double frequency() const { return m_frequency; }
    double step() const { return m_synthesizer ? m_synthesizer->step() : 0.0; }
    const StreamChunkCache& cache() const { return m_cache; }

private:
    void startProcessor(quint64 id, double interpretationFactor);
    void render(const AudioBlock& block, quint64 id);

    AudioOutput& m_output;
    HeterodyneCallbacks m_callbacks;
    StreamedSourcePtr m_source;
    StreamChunkCache m_cache;
    std::unique_ptr<AudioStream> m_stream;
    std::unique_ptr<HeterodyneSynthesizer> m_synthesizer;
    LoopRange m_loop;
    double m_frequency = 0.0;
    double m_position = 0.0;
    quint64 m_requestId = 0;
};

} // namespace kolibra
