/*
 * Drives players for normal and for heterodyne playback and keeps the state they share: time,
 * playing flag and marker. update takes the document's inputs and derives the streamed source,
 * rate and mono rule; commands then pick a player, the streamed one before the in-memory one.
 * Players report back through callbacks that write the same state, so several methods set their
 * final values after calling the players. followPlayhead has to be called repeatedly during
 * playback to move the time and to stop at the end of a selection.
 */
#include "audio/PlaybackController.h"

#include "audio/HeterodyneTuning.h"
#include "audio/Interpretation.h"

#include <algorithm>
#include <cmath>

namespace kolibra {

PlaybackController::PlaybackController(AudioOutput& output, QObject* parent)
    : QObject(parent), m_media(output, normalCallbacks(), this), m_streamed(output, normalCallbacks(), this),
      m_bufferHeterodyne(output, heterodyneCallbacks(), this),
      m_streamingHeterodyne(output, heterodyneCallbacks(), this),
      m_heterodyneFrequency(initialHeterodyneFrequency) {}

PlaybackController::~PlaybackController() {
    // The players call back into this controller: stop them before its state goes, telling no one,
    // since observers may be halfway through their own destruction.
    blockSignals(true);
    for (SoundPlayer* player : players()) {
        player->release();
    }
}

std::array<SoundPlayer*, 4> PlaybackController::players() {
    return {&m_media, &m_streamed, &m_bufferHeterodyne, &m_streamingHeterodyne};
}

PlaybackCallbacks PlaybackController::normalCallbacks() {
    // The order follows the fields of PlaybackCallbacks: play, pause, ended, time. Starting shows
    // the marker; pausing and ending leave it shown.
    return {[this] {
                m_isPlaying = true;
                m_showPlaybackMarker = true;
                notify();
            },
            [this] {
                m_isPlaying = false;
                notify();
            },
            [this] {
                m_isPlaying = false;
                notify();
            },
            [this](double seconds) {
                m_currentTime = seconds;
                notify();
            }};
}

HeterodyneCallbacks PlaybackController::heterodyneCallbacks() {
    return {[this] {
                m_showPlaybackMarker = true;
                m_isPlaying = true;
                notify();
            },
            [this] {
                m_isPlaying = false;
                notify();
            }};
}

double PlaybackController::effectiveRate() const {
    return effectivePlaybackRate(m_playbackRate, m_inputs.applyTimeExpansionToPlayback,
                                 m_inputs.timeExpansionFactor);
}

double PlaybackController::interpretationFactor() const {
    // A 44100 Hz file declared at 44100 Hz with a time expansion of 10 gives a factor of 10.
    return frequencyInterpretationFactor(m_inputs.soundFormatSampleRate, m_inputs.sampleRate,
                                         m_inputs.timeExpansionFactor);
}

int PlaybackController::windowChannelCount() const {
    const bool hasSamples = !m_inputs.channels.empty() && !m_inputs.channels.front().isEmpty();
    return hasSamples ? int(m_inputs.channels.size()) : 0;
}

int PlaybackController::monoChannelCount() const {
    return m_streamedSource ? m_streamedSource->channelCount : windowChannelCount();
}

bool PlaybackController::canUseHeterodyne() const {
    return windowChannelCount() == 1;
}

void PlaybackController::update(const PlaybackInputs& inputs) {
    m_inputs = inputs;
    const bool applied =
        timeExpansionApplied(inputs.applyTimeExpansionToPlayback, inputs.timeExpansionFactor);
    const qint64 windowSamples = inputs.channels.empty() ? 0 : inputs.channels.front().size();
    const SourceKey key{int(inputs.channels.size()), inputs.duration, windowSamples,  inputs.sourceKey,
                        inputs.sampleRate,           applied,         inputs.metadata};
    // Applying a source interrupts a normal player, so it is done when a field of the key has
    // changed. releaseAll empties the stored key, which forces it at the next update.
    if (key != m_sourceKey) {
        m_sourceKey = key;
        applyStreamedSource(makeStreamedSource({inputs.readAudioRange, inputs.channels, inputs.duration,
                                                inputs.sampleRate, inputs.metadata, applied}));
    }
    const double rate = effectiveRate();
    applyRate(rate);
    // Comes after the source is settled, since the rule reads its channel count.
    applyMonoRule();
    notify();
}

void PlaybackController::applyStreamedSource(StreamedSourcePtr source) {
    m_streamedSource = std::move(source);
    if (!m_streamedSource) {
        m_streamed.pause();
        m_streamed.configure(nullptr);
        return;
    }
    m_media.release();
    if (m_pending) {
        // The in-memory player has just lost its audio; marking the sequence as not installed lets
        // normalPlayerAt install it again if the streamed source later goes away.
        m_pending->installed = false;
    }
    m_streamed.configure(m_streamedSource);
}

void PlaybackController::applyMonoRule() {
    const MonoKey key{m_inputs.activePath, windowChannelCount(),
                      m_streamedSource ? m_streamedSource->channelCount : 0};
    // update calls this each time, so an unchanged file and channel count must not stop a sounding
    // heterodyne.
    if (key == m_monoKey) {
        return;
    }
    const bool first = !m_monoKey;
    m_monoKey = key;
    if (first && !m_heterodyneEnabled) {
        return;
    }
    m_bufferHeterodyne.stop();
    m_streamingHeterodyne.stop();
    // From one mono file to another the mode stays on, though the sound has stopped.
    if (monoChannelCount() != 1) {
        m_heterodyneEnabled = false;
    }
}

void PlaybackController::installAudioPlayback(SampleChannels channels, double sampleRate) {
    // A new sequence, or new audio after an edit or an undo: nothing may go on sounding from the old one.
    releaseAll();
    const bool hasSamples = !channels.empty() && !channels.front().isEmpty();
    m_pending = hasSamples
                    ? std::optional<PendingSequence>(PendingSequence{std::move(channels), false, sampleRate})
                    : std::nullopt;
    notify();
}

void PlaybackController::pausePlayback() {
    for (TransportPlayer* player : normalPlayers()) {
        player->pause();
    }
    // Heterodyne players have no pause: they loop until stopped.
    m_bufferHeterodyne.stop();
    m_streamingHeterodyne.stop();
}

void PlaybackController::releasePlayback() {
    releaseAll();
    m_currentTime = 0.0;
    m_showPlaybackMarker = false;
    notify();
}

// Does not notify; callers do so once their own state is set. The mono key stays, so the
// heterodyne rule runs again only when the file or a channel count changes.
void PlaybackController::releaseAll() {
    for (SoundPlayer* player : players()) {
        player->release();
    }
    m_pending.reset();
    // The streamed source is derived again at the next update, from what the document holds then.
    m_sourceKey.reset();
    m_streamedSource = nullptr;
    m_isPlaying = false;
}

// More than a lookup: the in-memory player is installed if needed and moved to `time`, while the
// streamed one is returned without being moved. Null means there is nothing to play.
TransportPlayer* PlaybackController::normalPlayerAt(double time) {
    if (m_streamed.available()) {
        return &m_streamed;
    }
    if (!m_pending) {
        return nullptr;
    }
    // The in-memory player is made on the first play after its sequence was handed over.
    if (!m_pending->installed) {
        m_media.install(m_pending->channels, m_pending->sampleRate, effectiveRate());
        m_pending->installed = true;
    }
    // Seeking clears the player's ended flag and restarts a running pipeline, so a toggle that
    // pauses first jumps to m_currentTime.
    m_media.seek(std::clamp(time, 0.0, m_media.duration()));
    return &m_media;
}

bool PlaybackController::heterodynePlaying() const {
    return m_bufferHeterodyne.active() || m_streamingHeterodyne.active();
}

void PlaybackController::togglePlayback() {
    if (m_heterodyneEnabled) {
        if (heterodynePlaying()) {
            m_bufferHeterodyne.stop();
            m_streamingHeterodyne.stop();
        } else {
            startHeterodyne(m_currentTime);
        }
    } else if (TransportPlayer* player = normalPlayerAt(m_currentTime)) {
        player->toggle();
    }
    notify();
}

void PlaybackController::playSequence() {
    // The in-memory player no longer knows that it had ended, since normalPlayerAt seeks it first,
    // so the restart is decided here: at 10 s of a 10 s file, playback begins from 0.
    const double from = m_currentTime >= m_inputs.duration ? 0.0 : m_currentTime;
    if (m_heterodyneEnabled) {
        startHeterodyne(from);
    } else if (TransportPlayer* player = normalPlayerAt(from)) {
        player->playSequence();
    }
    notify();
}

void PlaybackController::playSelection() {
    if (!m_selection) {
        return;
    }
    const double start = m_selection->start;
    if (m_heterodyneEnabled) {
        startHeterodyne(start);
    } else {
        // Set here because no callback fires when there is no player; a heterodyne start shows the
        // marker through onStart.
        m_showPlaybackMarker = true;
        if (TransportPlayer* player = normalPlayerAt(start)) {
            player->playFrom(start);
        }
    }
    notify();
}

void PlaybackController::stopPlayback() {
    m_bufferHeterodyne.stop(true);
    m_streamingHeterodyne.stop(true);
    for (TransportPlayer* player : normalPlayers()) {
        player->stop();
    }
    // Written last: stopping a player reports pause and time through callbacks that set the same
    // fields.
    m_currentTime = 0.0;
    m_isPlaying = false;
    m_showPlaybackMarker = false;
    notify();
}

void PlaybackController::seek(double seconds) {
    // The inner max keeps the upper bound at 0 or more, as std::clamp requires its bounds in
    // order.
    const double clamped = std::clamp(seconds, 0.0, std::max(0.0, m_inputs.duration));
    for (TransportPlayer* player : normalPlayers()) {
        player->seek(clamped);
    }
    m_bufferHeterodyne.seek(clamped, m_inputs.sampleRate);
    m_streamingHeterodyne.seek(clamped);
    m_currentTime = clamped;
    notify();
}

void PlaybackController::setPlaybackRate(double rate) {
    m_playbackRate = rate;
    applyRate(effectiveRate());
    notify();
}

void PlaybackController::applyRate(double effective) {
    // Every update comes through here, so an unchanged rate is not passed on. The in-memory
    // player, if installed later, gets its rate from install.
    if (effective != m_appliedRate) {
        m_appliedRate = effective;
        for (TransportPlayer* player : normalPlayers()) {
            player->setRate(effective);
        }
    }
}

void PlaybackController::setCurrentTime(double seconds) {
    m_currentTime = seconds;
    notify();
}

void PlaybackController::setShowPlaybackMarker(bool show) {
    m_showPlaybackMarker = show;
    notify();
}

void PlaybackController::followPlayhead() {
    if (!m_isPlaying) {
        return;
    }
    const double before = m_currentTime;
    if (m_streamingHeterodyne.active()) {
        m_currentTime = m_streamingHeterodyne.currentTime(m_inputs.sampleRate);
    } else if (m_bufferHeterodyne.active()) {
        m_currentTime = m_bufferHeterodyne.currentTime(m_inputs.sampleRate);
    } else {
        TransportPlayer& player =
            m_streamed.available() ? static_cast<TransportPlayer&>(m_streamed) : m_media;
        if (const auto time = player.currentTime()) {
            // Normal playback never runs past the end of a selection, whichever command started it.
            if (m_selection && *time >= m_selection->end) {
                // With a selection ending at 2.0 s and a reading of 2.03 s, the player pauses at
                // 2.0; onPause clears m_isPlaying, so the next call returns at once.
                player.pauseAt(m_selection->end);
            }
            // Read again because pauseAt may have moved the time.
            m_currentTime = player.currentTime().value_or(m_currentTime);
        }
    }
    if (m_currentTime != before) {
        notify();
    }
}

void PlaybackController::startHeterodyne(double time) {
    if (!m_heterodyneEnabled) {
        return;
    }
    // A mono streamed source wins over the window; the window's samples serve when there is no
    // such source.
    const bool streamedMono = m_streamedSource && m_streamedSource->channelCount == 1;
    if (!streamedMono && windowChannelCount() != 1) {
        return;
    }
    for (TransportPlayer* player : normalPlayers()) {
        player->pause();
    }
    const PlaybackSpan range = m_selection.value_or(PlaybackSpan{0.0, m_inputs.duration});
    HeterodyneStart options;
    // The end is exclusive. For a selection from 2 to 5 s, a time of 3 starts at 3 and loops from
    // 2, while a time of 5 starts at 2.
    options.startTime = range.start <= time && time < range.end ? time : range.start;
    options.loopStartTime = range.start;
    options.endTime = range.end;
    options.frequency = m_heterodyneFrequency;
    options.interpretationFactor = interpretationFactor();
    if (streamedMono) {
        // The other heterodyne player is stopped first so that both do not sound at once.
        m_bufferHeterodyne.stop();
        options.source = m_streamedSource;
        m_streamingHeterodyne.start(options);
    } else {
        m_streamingHeterodyne.stop();
        options.samples = m_inputs.channels.front();
        options.sampleRate = m_inputs.sampleRate;
        m_bufferHeterodyne.start(options);
    }
}

void PlaybackController::toggleHeterodyne() {
    // Stops and rewinds even when the switch is then refused. Turning the mode off is allowed
    // whatever the channel count.
    stopPlayback();
    if (!m_heterodyneEnabled && monoChannelCount() != 1) {
        return;
    }
    m_heterodyneEnabled = !m_heterodyneEnabled;
    notify();
}

void PlaybackController::setHeterodyneFrequency(double hz) {
    m_heterodyneFrequency = hz;
    // Both players get it, so the change reaches whichever is running; a later start takes
    // m_heterodyneFrequency through its options.
    m_bufferHeterodyne.setFrequency(hz);
    m_streamingHeterodyne.setFrequency(hz);
    notify();
}

void PlaybackController::tuneHeterodyneAt(double fileFrequency) {
    setHeterodyneFrequency(heterodyneFrequencyAt(fileFrequency, interpretationFactor()));
}

void PlaybackController::tuneHeterodyneWithWheel(bool wheelUp, bool shift, double viewFrequencyMax) {
    // The namespace is spelled out because the member of the same name hides the free function.
    setHeterodyneFrequency(kolibra::tuneHeterodyneWithWheel(m_heterodyneFrequency, wheelUp, shift,
                                                            viewFrequencyMax, interpretationFactor()));
}

} // namespace kolibra
