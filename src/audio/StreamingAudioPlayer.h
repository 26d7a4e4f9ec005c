#pragma once

#include "audio/AudioOutput.h"
#include "audio/BandLimitedResampler.h"
#include "audio/PlaybackCallbacks.h"
#include "audio/SoundPlayer.h"
#include "audio/StreamChunkCache.h"
#include "audio/StreamedSource.h"

#include <QObject>
#include <memory>
#include <optional>

namespace kolibra {

/**
 * Plays a streamed source block by block from a chunk cache filled by asynchronous reads. Its pitch
 * follows the rate: it reads the source faster or slower. Where it steps through the source by more
 * than one sample per output frame the source is band-limited first, so that ultrasound never folds
 * into the audible band; at one sample or less it interpolates linearly. The block callback never
 * waits: missing data give silence and the position waits for them.
 */
class StreamingAudioPlayer : public QObject, public TransportPlayer {
    Q_OBJECT

public:
    static constexpr int blockFrames = 4096;
    /** The time is reported every 0.05 s of source advanced. */
    static constexpr double timeReportSeconds = 0.05;
    static constexpr double lowestRate = 0.001;

    StreamingAudioPlayer(AudioOutput& output, PlaybackCallbacks callbacks, QObject* parent = nullptr);
    ~StreamingAudioPlayer() override;

    void configure(StreamedSourcePtr source);
    /** Stops and forgets the source; `configure` gives it another. */
    void release() override;
    void pause() override;
    void toggle() override;
    void stop() override;
    void playSequence() override;
    void playFrom(double seconds) override;
    void seek(double seconds) override;
    void pauseAt(double seconds) override;
    void setRate(double rate) override;

    /** What is heard now, in seconds; none without a source. */
    std::optional<double> currentTime() const override;
    bool active() const { return m_stream != nullptr; }
    bool sounding() const override { return active(); }
    bool available() const { return m_source != nullptr; }
    double playbackRate() const { return m_playbackRate; }
    /** The fractional read position in source samples. */
    double positionSample() const { return m_position; }
    /** Source samples per output frame; 0 while no output is open. */
    double step() const;
    const StreamChunkCache& cache() const { return m_cache; }
    const StreamedSourcePtr& source() const { return m_source; }

private:
    enum class BlockEnd { Filled, Waiting, Ended };

    void startProcessor(quint64 id);
    void stopProcessor();
    void resetClock(bool withContext);
    void render(const AudioBlock& block, quint64 id);
    BlockEnd renderInterpolated(const AudioBlock& block, double step, double end);
    BlockEnd renderBandLimited(const AudioBlock& block, double step, double end);
    void finish();

    AudioOutput& m_output;
    PlaybackCallbacks m_callbacks;
    StreamedSourcePtr m_source;
    StreamChunkCache m_cache;
    std::unique_ptr<AudioStream> m_stream;
    std::unique_ptr<BandLimitedResampler> m_resampler;
    qint64 m_feedSample = 0; // next source sample for the resampler
    double m_playbackRate = 1.0;
    double m_position = 0.0;
    double m_lastTimeUpdateSample = 0.0;
    double m_clockPositionSample = 0.0;
    std::optional<double> m_clockContextTime;
    quint64 m_requestId = 0;
};

} // namespace kolibra
