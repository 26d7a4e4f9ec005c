#pragma once

#include "audio/AudioOutput.h"
#include "audio/BufferHeterodynePlayer.h"
#include "audio/MediaElementPlayer.h"
#include "audio/StreamedSource.h"
#include "audio/StreamingAudioPlayer.h"
#include "audio/StreamingHeterodynePlayer.h"

#include <QObject>
#include <QString>
#include <array>
#include <optional>

namespace kolibra {

/** What playback reads from the document and the settings. */
struct PlaybackInputs {
    QString activePath;
    /** Identity of the progressive source: the timeline id (a new one after every edit). */
    QString sourceKey;
    AudioRangeReader readAudioRange;
    SampleChannels channels; // the audio window
    double duration = 0.0;
    double sampleRate = 0.0;
    std::optional<WavMetadata> metadata;
    bool applyTimeExpansionToPlayback = false;
    double timeExpansionFactor = 1.0;
    double soundFormatSampleRate = 0.0;
};

/** A time range of the sequence (file time, s). */
struct PlaybackSpan {
    double start = 0.0;
    double end = 0.0;
};

/**
 * The playhead and the transport. It chooses between the in-memory player (a fully decoded sequence
 * without time expansion: pitch kept when the rate changes) and the streamed player (everything else:
 * pitch follows the rate), and while heterodyne listening is on sends the transport to the heterodyne
 * players instead. Lives on the UI thread; tells its observers after every change.
 */
class PlaybackController : public QObject {
    Q_OBJECT

public:
    explicit PlaybackController(AudioOutput& output, QObject* parent = nullptr);
    ~PlaybackController() override;

    /** After any change of the document or the settings. */
    void update(const PlaybackInputs& inputs);
    void setSelection(std::optional<PlaybackSpan> selection) { m_selection = selection; }

    /** Stops every player and hands the next play a fully decoded sequence; no channels hands nothing. */
    void installAudioPlayback(SampleChannels channels, double sampleRate);
    /** Silences every player, keeping the playhead (a file is being opened). */
    void pausePlayback();
    /** Stops and releases every player, playhead at 0 and hidden: the sequence goes away. */
    void releasePlayback();
    void togglePlayback();
    void playSequence();
    void playSelection();
    void stopPlayback();
    void seek(double seconds);
    void setPlaybackRate(double rate);
    void setCurrentTime(double seconds);
    void setShowPlaybackMarker(bool show);
    /** Once per display frame while playing: the playhead follows what is heard. */
    void followPlayhead();

    /** Heterodyne on or off, after stopping playback; it only goes on for a mono sequence. */
    void toggleHeterodyne();
    void setHeterodyneFrequency(double hz);
    /** The pointer is at `fileFrequency` on a spectrogram (button down, or dragging). */
    void tuneHeterodyneAt(double fileFrequency);
    void tuneHeterodyneWithWheel(bool wheelUp, bool shift, double viewFrequencyMax);

    double currentTime() const { return m_currentTime; }
    bool isPlaying() const { return m_isPlaying; }
    bool showPlaybackMarker() const { return m_showPlaybackMarker; }
    double playbackRate() const { return m_playbackRate; }
    double effectiveRate() const;
    bool heterodyneEnabled() const { return m_heterodyneEnabled; }
    double heterodyneFrequency() const { return m_heterodyneFrequency; }
    /** The audio window holds samples and has exactly one channel. */
    bool canUseHeterodyne() const;
    double interpretationFactor() const;

    const StreamedSourcePtr& streamedSource() const { return m_streamedSource; }
    const MediaElementPlayer& mediaPlayer() const { return m_media; }
    const StreamingAudioPlayer& streamedPlayer() const { return m_streamed; }
    const BufferHeterodynePlayer& bufferHeterodyne() const { return m_bufferHeterodyne; }
    const StreamingHeterodynePlayer& streamingHeterodyne() const { return m_streamingHeterodyne; }

signals:
    void changed();

private:
    struct PendingSequence {
        SampleChannels channels;
        bool installed = false;
        double sampleRate = 0.0;
    };
    struct SourceKey {
        int arrays = 0;
        double duration = 0.0;
        qint64 windowSamples = 0;
        QString sourceKey;
        double sampleRate = 0.0;
        bool timeExpansionApplied = false;
        std::optional<WavMetadata> metadata;
        bool operator==(const SourceKey&) const = default;
    };
    struct MonoKey {
        QString activePath;
        int arrays = 0;
        int streamedChannels = 0;
        bool operator==(const MonoKey&) const = default;
    };

    std::array<SoundPlayer*, 4> players();
    std::array<TransportPlayer*, 2> normalPlayers() { return {&m_media, &m_streamed}; }
    void releaseAll();
    void applyRate(double effective);
    PlaybackCallbacks normalCallbacks();
    HeterodyneCallbacks heterodyneCallbacks();
    void applyStreamedSource(StreamedSourcePtr source);
    void applyMonoRule();
    /** The player of normal playback, ready at `time`; none while there is nothing to play. */
    TransportPlayer* normalPlayerAt(double time);
    void startHeterodyne(double time);
    bool heterodynePlaying() const;
    int monoChannelCount() const;
    int windowChannelCount() const;
    void notify() { emit changed(); }

    MediaElementPlayer m_media;
    StreamingAudioPlayer m_streamed;
    BufferHeterodynePlayer m_bufferHeterodyne;
    StreamingHeterodynePlayer m_streamingHeterodyne;

    PlaybackInputs m_inputs;
    std::optional<PlaybackSpan> m_selection;
    std::optional<SourceKey> m_sourceKey;
    std::optional<MonoKey> m_monoKey;
    StreamedSourcePtr m_streamedSource;
    std::optional<PendingSequence> m_pending;
    double m_appliedRate = 1.0;

    double m_currentTime = 0.0;
    bool m_isPlaying = false;
    bool m_showPlaybackMarker = false;
    double m_playbackRate = 1.0;
    bool m_heterodyneEnabled = false;
    double m_heterodyneFrequency;
};

} // namespace kolibra
