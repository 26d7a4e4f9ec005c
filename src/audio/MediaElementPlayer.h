#pragma once

#include "audio/AudioOutput.h"
#include "audio/BandLimitedResampler.h"
#include "audio/PlaybackCallbacks.h"
#include "audio/SampleArray.h"
#include "audio/SoundPlayer.h"

#include <QObject>
#include <memory>
#include <optional>
#include <vector>

namespace soundtouch {
class SoundTouch;
}

namespace kolibra {

/**
 * Plays a fully decoded sequence from memory, the way a media element does: a rate change keeps the
 * pitch (the sound is time-stretched). The sequence is converted to the output rate with a band-limited
 * resampler, then stretched.
 */
class MediaElementPlayer : public QObject, public TransportPlayer {
    Q_OBJECT

public:
    static constexpr int blockFrames = 4096;

    MediaElementPlayer(AudioOutput& output, PlaybackCallbacks callbacks, QObject* parent = nullptr);
    ~MediaElementPlayer() override;

    void install(SampleChannels channels, double sampleRate, double rate);
    void release() override;
    void pause() override;
    void toggle() override;
    void stop() override;
    void playSequence() override;
    void playFrom(double seconds) override;
    void seek(double seconds) override;
    void pauseAt(double seconds) override;
    void setRate(double rate) override;

    bool installed() const { return !m_channels.empty(); }
    /** The time heard; none while nothing is installed. */
    std::optional<double> currentTime() const override;
    bool playing() const { return m_stream != nullptr; }
    bool sounding() const override { return playing(); }
    bool ended() const { return m_ended; }
    double duration() const;
    double rate() const { return m_rate; }

private:
    void play();
    void render(const AudioBlock& block, quint64 id);
    /** Moves source frames through the resampler into the stretcher; false at the end of the source. */
    bool feed();
    void restartPipeline();
    void closeOutput();

    AudioOutput& m_output;
    PlaybackCallbacks m_callbacks;
    SampleChannels m_channels;
    double m_sampleRate = 0.0;
    double m_rate = 1.0;
    std::unique_ptr<AudioStream> m_stream;
    std::unique_ptr<soundtouch::SoundTouch> m_stretcher;
    std::unique_ptr<BandLimitedResampler> m_resampler;
    std::vector<float> m_planar;
    std::vector<float> m_interleaved;
    qint64 m_readFrame = 0;  // next source frame for the pipeline
    qint64 m_tailFrames = 0; // silence fed after the end so that the resampler empties
    bool m_flushed = false;
    bool m_ended = false;
    double m_time = 0.0;         // the time when not playing, and the anchor of the rendered time
    double m_renderedTime = 0.0; // source time of the last frame handed to the output
    double m_clockTime = 0.0;
    double m_clockContextTime = 0.0;
    quint64 m_requestId = 0;
};

} // namespace kolibra
