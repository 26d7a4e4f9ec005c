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
    m_media.release();
    m_streamed.release();
    m_bufferHeterodyne.stop();
    m_streamingHeterodyne.release();
}

PlaybackCallbacks PlaybackController::normalCallbacks() {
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
    if (key != m_sourceKey) {
        m_sourceKey = key;
        applyStreamedSource(makeStreamedSource({inputs.readAudioRange, inputs.channels, inputs.duration,
                                                inputs.sampleRate, inputs.metadata, applied}));
    }
    const double rate = effectiveRate();
    if (rate != m_appliedRate) {
        m_appliedRate = rate;
        m_media.setRate(rate);
        m_streamed.setRate(rate);
    }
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
        m_pending->installed = false;
    }
    m_streamed.configure(m_streamedSource);
}

void PlaybackController::applyMonoRule() {
    const MonoKey key{m_inputs.activePath, windowChannelCount(),
                      m_streamedSource ? m_streamedSource->channelCount : 0};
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
    if (monoChannelCount() != 1) {
        m_heterodyneEnabled = false;
    }
}

void PlaybackController::installAudioPlayback(SampleChannels channels, double sampleRate) {
    m_streamed.configure(nullptr);
    // The streamed source is derived again at the next update, from the new sequence.
    m_sourceKey.reset();
    m_streamedSource = nullptr;
    m_media.release();
    const bool hasSamples = !channels.empty() && !channels.front().isEmpty();
    m_pending = hasSamples
                    ? std::optional<PendingSequence>(PendingSequence{std::move(channels), false, sampleRate})
                    : std::nullopt;
    // Unconfiguring the streamed player reports no pause: whatever was playing has stopped.
    m_isPlaying = heterodynePlaying();
    notify();
}

void PlaybackController::pausePlayback() {
    m_media.pause();
    m_streamed.pause();
    m_streamingHeterodyne.stop();
}

void PlaybackController::releasePlayback() {
    m_pending.reset();
    m_media.release();
    m_streamed.release();
    m_streamingHeterodyne.release();
    m_isPlaying = m_bufferHeterodyne.active();
    notify();
}

bool PlaybackController::prepareMedia(double time) {
    if (!m_pending) {
        return false;
    }
    if (!m_pending->installed) {
        m_media.install(m_pending->channels, m_pending->sampleRate, effectiveRate());
        m_pending->installed = true;
    }
    m_media.seek(std::clamp(time, 0.0, m_media.duration()));
    return true;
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
    } else if (m_streamed.available()) {
        m_streamed.toggle();
    } else if (prepareMedia(m_currentTime)) {
        m_media.toggle();
    }
    notify();
}

void PlaybackController::playSequence() {
    const double from = m_currentTime >= m_inputs.duration ? 0.0 : m_currentTime;
    if (m_heterodyneEnabled) {
        startHeterodyne(from);
    } else if (m_streamed.available()) {
        m_streamed.playSequence();
    } else if (prepareMedia(from)) {
        m_media.playSequence();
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
        m_showPlaybackMarker = true;
        if (m_streamed.available()) {
            m_streamed.playFrom(start);
        } else if (prepareMedia(start)) {
            m_media.playFrom(start);
        }
    }
    notify();
}

void PlaybackController::stopPlayback() {
    m_bufferHeterodyne.stop(true);
    m_streamingHeterodyne.stop(true);
    m_media.stop();
    m_streamed.stop();
    m_currentTime = 0.0;
    m_isPlaying = false;
    m_showPlaybackMarker = false;
    notify();
}

void PlaybackController::seek(double seconds) {
    const double clamped = std::clamp(seconds, 0.0, std::max(0.0, m_inputs.duration));
    m_media.seek(clamped);
    m_streamed.seek(clamped);
    m_bufferHeterodyne.seek(clamped, m_inputs.sampleRate);
    m_streamingHeterodyne.seek(clamped);
    m_currentTime = clamped;
    notify();
}

void PlaybackController::setPlaybackRate(double rate) {
    m_playbackRate = rate;
    const double effective = effectiveRate();
    if (effective != m_appliedRate) {
        m_appliedRate = effective;
        m_media.setRate(effective);
        m_streamed.setRate(effective);
    }
    notify();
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
    } else if (m_streamed.available()) {
        // Normal playback never runs past the end of a selection, whichever command started it.
        if (m_selection && m_streamed.currentTime().value_or(0.0) >= m_selection->end) {
            m_streamed.pauseAt(m_selection->end);
        }
        m_currentTime = m_streamed.currentTime().value_or(m_currentTime);
    } else if (const auto time = m_media.currentTime()) {
        if (m_selection && *time >= m_selection->end) {
            m_media.pauseAt(m_selection->end);
        }
        m_currentTime = m_media.currentTime().value_or(m_currentTime);
    }
    if (m_currentTime != before) {
        notify();
    }
}

void PlaybackController::startHeterodyne(double time) {
    if (!m_heterodyneEnabled) {
        return;
    }
    const bool streamedMono = m_streamedSource && m_streamedSource->channelCount == 1;
    if (!streamedMono && windowChannelCount() != 1) {
        return;
    }
    m_media.pause();
    m_streamed.pause();
    const PlaybackSpan range = m_selection.value_or(PlaybackSpan{0.0, m_inputs.duration});
    HeterodyneStart options;
    options.startTime = range.start <= time && time < range.end ? time : range.start;
    options.loopStartTime = range.start;
    options.endTime = range.end;
    options.frequency = m_heterodyneFrequency;
    options.interpretationFactor = interpretationFactor();
    if (streamedMono) {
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
    stopPlayback();
    if (!m_heterodyneEnabled && monoChannelCount() != 1) {
        return;
    }
    m_heterodyneEnabled = !m_heterodyneEnabled;
    notify();
}

void PlaybackController::setHeterodyneFrequency(double hz) {
    m_heterodyneFrequency = hz;
    m_bufferHeterodyne.setFrequency(hz);
    m_streamingHeterodyne.setFrequency(hz);
    notify();
}

void PlaybackController::tuneHeterodyneAt(double fileFrequency) {
    setHeterodyneFrequency(heterodyneFrequencyAt(fileFrequency, interpretationFactor()));
}

void PlaybackController::tuneHeterodyneWithWheel(bool wheelUp, bool shift, double viewFrequencyMax) {
    setHeterodyneFrequency(kolibra::tuneHeterodyneWithWheel(m_heterodyneFrequency, wheelUp, shift,
                                                            viewFrequencyMax, interpretationFactor()));
}

} // namespace kolibra
