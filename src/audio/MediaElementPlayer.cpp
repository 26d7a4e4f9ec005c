/*
 * Plays installed channels through an AudioOutput by pulling: the output asks render for a block,
 * render drains the stretcher, and when that is empty feed moves more source frames into it,
 * through the resampler if there is one. play opens the stream and restartPipeline builds the
 * stages at m_time. While stopped, m_time holds the position; while a stream is open, the position
 * comes from the stream's clock and the rendered time. m_requestId ties blocks and queued end
 * notices to their stream, so those of a closed stream are dropped.
 */
#include "audio/MediaElementPlayer.h"

#include <QMetaObject>
#include <algorithm>
#include <cmath>
#include <soundtouch/SoundTouch.h>

namespace kolibra {

namespace {
constexpr qsizetype feedFrames = 2048;
} // namespace

MediaElementPlayer::MediaElementPlayer(AudioOutput& output, PlaybackCallbacks callbacks, QObject* parent)
    : QObject(parent), m_output(output), m_callbacks(std::move(callbacks)) {}

// Defaulted here, where SoundTouch is a complete type; the header only forward-declares it, and
// unique_ptr needs the full type to delete it.
MediaElementPlayer::~MediaElementPlayer() = default;

void MediaElementPlayer::install(SampleChannels channels, double sampleRate, double rate) {
    release();
    m_channels = std::move(channels);
    m_sampleRate = sampleRate;
    m_rate = rate;
}

// Drops audio and position without calling any callback, so the caller must update its own playing
// state.
void MediaElementPlayer::release() {
    closeOutput();
    m_channels.clear();
    m_stretcher.reset();
    m_resampler.reset();
    m_time = 0.0;
    m_ended = false;
}

double MediaElementPlayer::duration() const {
    return installed() && m_sampleRate > 0 ? double(m_channels.front().size()) / m_sampleRate : 0.0;
}

std::optional<double> MediaElementPlayer::currentTime() const {
    if (!installed()) {
        return std::nullopt;
    }
    if (!m_stream) {
        return m_time;
    }
    // Source time runs m_rate times as fast as the stream clock: 1.5 s after an anchor at 2.0 s,
    // rate 2 gives 5.0 s. The cap at m_renderedTime keeps the position from running ahead of the
    // audio produced so far.
    const double estimate = m_clockTime + std::max(0.0, m_stream->time() - m_clockContextTime) * m_rate;
    return std::clamp(std::min(m_renderedTime, estimate), 0.0, duration());
}

void MediaElementPlayer::pause() {
    if (!m_stream) {
        return;
    }
    // Read before closing: without a stream, currentTime returns the old m_time.
    m_time = currentTime().value_or(0.0);
    closeOutput();
    m_callbacks.onPause();
}

void MediaElementPlayer::toggle() {
    if (m_stream) {
        pause();
    } else {
        play();
    }
}

void MediaElementPlayer::stop() {
    pause();
    seek(0.0);
}

void MediaElementPlayer::playSequence() {
    if (m_ended) {
        seek(0.0);
    }
    play();
}

void MediaElementPlayer::playFrom(double seconds) {
    seek(seconds);
    play();
}

void MediaElementPlayer::seek(double seconds) {
    if (!installed()) {
        return;
    }
    m_time = std::clamp(seconds, 0.0, duration());
    m_ended = false;
    if (m_stream) {
        // Rebuilding drops audio already buffered from the old position.
        restartPipeline();
    }
    m_callbacks.onTimeChange(m_time);
}

void MediaElementPlayer::pauseAt(double seconds) {
    pause();
    seek(seconds);
}

void MediaElementPlayer::setRate(double rate) {
    if (m_stream) {
        // Anchors the clock afresh under the old rate first. Otherwise 3 s played at rate 1 would
        // count as 6 s once the rate became 2.
        m_time = currentTime().value_or(0.0);
        m_clockTime = m_time;
        m_clockContextTime = m_stream->time();
    }
    m_rate = rate;
    if (m_stretcher) {
        m_stretcher->setTempo(std::max(0.001, rate));
    }
}

void MediaElementPlayer::play() {
    if (!installed() || m_stream) {
        return;
    }
    if (m_ended || m_time >= duration()) {
        m_time = 0.0;
        m_ended = false;
    }
    const quint64 id = ++m_requestId;
    m_stream = m_output.open(int(m_channels.size()), blockFrames,
                             [this, id](const AudioBlock& block) { render(block, id); });
    // When the output cannot open, the player stays stopped and onPlay is not called.
    if (!m_stream) {
        return;
    }
    restartPipeline();
    m_callbacks.onPlay();
}

void MediaElementPlayer::closeOutput() {
    m_stream.reset();
    ++m_requestId;
}

void MediaElementPlayer::restartPipeline() {
    const double outputRate = m_stream->sampleRate();
    const int channels = int(m_channels.size());
    m_stretcher = std::make_unique<soundtouch::SoundTouch>();
    m_stretcher->setChannels(uint(channels));
    m_stretcher->setSampleRate(uint(std::lround(outputRate)));
    m_stretcher->setTempo(std::max(0.001, m_rate));
    m_stretcher->setPitch(1.0);
    m_stretcher->setSetting(SETTING_USE_QUICKSEEK, 1);
    // Source frames per output frame: 96000 Hz into 48000 Hz gives 2. Equal rates give exactly 1
    // and skip the resampler.
    const double step = m_sampleRate / outputRate;
    m_resampler = step != 1.0 ? std::make_unique<BandLimitedResampler>(step, channels) : nullptr;
    m_readFrame = qint64(std::floor(m_time * m_sampleRate));
    m_tailFrames = 0;
    m_flushed = false;
    m_renderedTime = m_time;
    m_clockTime = m_time;
    m_clockContextTime = m_stream->time();
}

bool MediaElementPlayer::feed() {
    const int channels = int(m_channels.size());
    const qint64 length = m_channels.front().size();
    // Past the end, silence pushes the resampler's last frames out.
    const qint64 tailLimit = m_resampler ? qint64(std::ceil(m_resampler->step() * 2048)) : 0;
    if (m_readFrame >= length && m_tailFrames >= tailLimit) {
        return false;
    }
    const bool inTail = m_readFrame >= length;
    // In the tail the buffer stays zero-filled. With a step of 2 the tail is 4096 frames, offered
    // in rounds of at most 2048.
    const qsizetype count = inTail ? std::min<qsizetype>(feedFrames, tailLimit - m_tailFrames)
                                   : std::min<qsizetype>(feedFrames, length - m_readFrame);
    m_planar.assign(std::size_t(channels) * std::size_t(count), 0.0F);
    if (!inTail) {
        for (int c = 0; c < channels; ++c) {
            const float* from = m_channels[std::size_t(c)].data() + m_readFrame;
            std::copy(from, from + count, m_planar.begin() + qsizetype(c) * count);
        }
    }
    const float* source = m_planar.data();
    std::vector<float> converted;
    qsizetype frames = count;
    qsizetype consumed = count;
    if (m_resampler) {
        const auto capacity = qsizetype(std::ceil(double(count) / m_resampler->step())) + 64;
        converted.assign(std::size_t(channels) * std::size_t(capacity), 0.0F);
        std::vector<const float*> in(static_cast<std::size_t>(channels));
        std::vector<float*> out(static_cast<std::size_t>(channels));
        for (int c = 0; c < channels; ++c) {
            in[std::size_t(c)] = m_planar.data() + qsizetype(c) * count;
            out[std::size_t(c)] = converted.data() + qsizetype(c) * capacity;
        }
        frames = m_resampler->process(in.data(), count, out.data(), capacity, consumed);
        // Packed per channel at `capacity`: read with that stride below.
        source = converted.data();
        m_interleaved.resize(std::size_t(channels) * std::size_t(frames));
        for (qsizetype i = 0; i < frames; ++i) {
            for (int c = 0; c < channels; ++c) {
                m_interleaved[std::size_t(i * channels + c)] = source[qsizetype(c) * capacity + i];
            }
        }
    } else {
        m_interleaved.resize(std::size_t(channels) * std::size_t(frames));
        for (qsizetype i = 0; i < frames; ++i) {
            for (int c = 0; c < channels; ++c) {
                m_interleaved[std::size_t(i * channels + c)] = source[qsizetype(c) * count + i];
            }
        }
    }
    // Advances by what the resampler took, not by what was offered, so frames it left are offered
    // again next time.
    if (inTail) {
        m_tailFrames += consumed;
    } else {
        m_readFrame += consumed;
    }
    if (frames > 0) {
        m_stretcher->putSamples(m_interleaved.data(), uint(frames));
    }
    return true;
}

void MediaElementPlayer::render(const AudioBlock& block, quint64 id) {
    if (id != m_requestId || !m_stream || !m_stretcher) {
        return;
    }
    const int channels = block.channels;
    std::vector<float> received(std::size_t(channels) * std::size_t(block.frames));
    int produced = 0;
    while (produced < block.frames) {
        const uint got = m_stretcher->receiveSamples(received.data(), uint(block.frames - produced));
        if (got > 0) {
            for (uint i = 0; i < got; ++i) {
                for (int c = 0; c < channels; ++c) {
                    block.channel(c)[produced + int(i)] =
                        received[std::size_t(i) * std::size_t(channels) + std::size_t(c)];
                }
            }
            produced += int(got);
            // Converts output frames to source time: 4800 frames at 48000 Hz and rate 2 advance it
            // by 0.2 s.
            m_renderedTime += double(got) * m_rate / m_stream->sampleRate();
            continue;
        }
        if (feed()) {
            continue;
        }
        // Flushing happens once per pipeline and releases what the stretcher still holds; the loop
        // then drains that before the end is announced.
        if (!m_flushed) {
            m_stretcher->flush();
            m_flushed = true;
            continue;
        }
        // Everything was played: end from the event loop, never from inside the output's callback.
        QMetaObject::invokeMethod(
            this,
            [this, id] {
                // More blocks may be asked for before the event loop runs, queuing this again. The
                // first run closes the output and raises the id, so later ones return here, as
                // does one overtaken by a pause.
                if (id != m_requestId) {
                    return;
                }
                closeOutput();
                m_time = duration();
                m_ended = true;
                m_callbacks.onTimeChange(m_time);
                m_callbacks.onEnded();
            },
            Qt::QueuedConnection);
        return;
    }
}

} // namespace kolibra
