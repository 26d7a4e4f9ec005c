/*
 * Renders a streamed source into output blocks at a variable rate. Starting waits for the first
 * chunk, then opens the output, whose callback renders each block from the cache by interpolation
 * or through the resampler. Two times are kept apart: the rendered position in source samples, and
 * a clock based on the stream's time that estimates what is heard. The request id ties waiting
 * reads, blocks and the queued end to one start; stopping raises it, so late ones do nothing.
 */
#include "audio/StreamingAudioPlayer.h"

#include <QMetaObject>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace kolibra {

namespace {

// What the resampler reads past the end of the sequence, so that its last frames come out.
const std::array<float, 4096> silence{};

// The sample must lie inside the range, which callers make sure of through the chunk lookup. A
// channel the range lacks reads as silence.
float sampleOf(const RangeResult& range, int channel, qint64 sample) {
    if (channel >= int(range.channels.size())) {
        return 0.0F;
    }
    return range.channels[std::size_t(channel)][sample - range.startSample];
}

} // namespace

StreamingAudioPlayer::StreamingAudioPlayer(AudioOutput& output, PlaybackCallbacks callbacks, QObject* parent)
    : QObject(parent), m_output(output), m_callbacks(std::move(callbacks)), m_cache(this) {}

StreamingAudioPlayer::~StreamingAudioPlayer() = default;

void StreamingAudioPlayer::configure(StreamedSourcePtr source) {
    release();
    m_source = std::move(source);
    if (m_source) {
        m_cache.setSource(m_source->readSampleRange, m_source->sampleRate, m_source->duration);
    }
    // Set after release, which stores the time last heard as the position.
    m_position = 0.0;
    m_lastTimeUpdateSample = 0.0;
}

void StreamingAudioPlayer::release() {
    // Comes first, because converting the heard time to a position still needs the source.
    stopProcessor();
    m_cache.clear();
    m_source = nullptr;
}

void StreamingAudioPlayer::pause() {
    // Without an open stream nothing is reported, so pausing twice calls onPause once.
    if (m_stream) {
        stopProcessor();
        m_callbacks.onPause();
    }
}

void StreamingAudioPlayer::toggle() {
    if (m_stream) {
        pause();
    } else {
        playSequence();
    }
}

void StreamingAudioPlayer::stop() {
    stopProcessor();
    m_position = 0.0;
    m_callbacks.onTimeChange(0.0);
    m_callbacks.onPause();
}

void StreamingAudioPlayer::playSequence() {
    if (!m_source) {
        return;
    }
    const double time = currentTime().value_or(0.0);
    playFrom(time >= m_source->duration ? 0.0 : time);
}

void StreamingAudioPlayer::playFrom(double seconds) {
    if (!m_source) {
        return;
    }
    const double clamped = std::clamp(seconds, 0.0, m_source->duration);
    const double start = std::floor(clamped * m_source->sampleRate);
    // Stopping overwrites the position with the heard one, so the new start is stored only
    // afterwards.
    stopProcessor();
    const quint64 id = ++m_requestId;
    m_position = start;
    m_lastTimeUpdateSample = start;
    resetClock(false);
    m_callbacks.onTimeChange(currentTime().value_or(0.0));
    // May answer at once when the chunk is cached, so position and clock are set before. If
    // another playFrom came in meanwhile, the id differs and only the later one opens an output.
    m_cache.ensureChunk(start, [this, id](bool cached) {
        if (cached && id == m_requestId && m_source) {
            startProcessor(id);
        }
    });
}

void StreamingAudioPlayer::seek(double seconds) {
    if (!m_source) {
        return;
    }
    const double clamped = std::clamp(seconds, 0.0, m_source->duration);
    m_position = std::floor(clamped * m_source->sampleRate);
    // The resampler still holds input from before the jump. Without it, the next band-limited
    // block builds a new one that feeds from the new position.
    m_resampler.reset();
    resetClock(true);
    m_callbacks.onTimeChange(clamped);
    if (m_stream) {
        m_cache.ensureChunk(m_position);
    }
}

void StreamingAudioPlayer::pauseAt(double seconds) {
    seek(seconds);
    // The seek has just set the clock to the target, so the heard time that pausing stores is the
    // target itself.
    pause();
}

void StreamingAudioPlayer::setRate(double rate) {
    if (m_source && m_stream) {
        // The time heard so far stays where it is; only its pace changes from now on.
        m_clockPositionSample = currentTime().value_or(0.0) * m_source->sampleRate;
        m_clockContextTime = m_stream->time();
    }
    // Changed last: the heard time above must be worked out at the old rate. After 2 s at rate 1,
    // switching to 0.5 without the new base would make the estimate fall back to 1 s.
    m_playbackRate = rate;
}

std::optional<double> StreamingAudioPlayer::currentTime() const {
    if (!m_source) {
        return std::nullopt;
    }
    const double rate = m_source->sampleRate;
    if (!m_stream || !m_clockContextTime) {
        return m_position / rate;
    }
    // The rendered position runs up to a block ahead of what is heard; the clock follows the sound.
    const double elapsed = std::max(0.0, m_stream->time() - *m_clockContextTime);
    const double estimate = m_clockPositionSample + elapsed * rate * std::max(lowestRate, m_playbackRate);
    // The smaller value wins. At 48000 Hz and rate 1, one second after the start the estimate is
    // 48000 while 49152 samples may be rendered, so 1.0 s is reported. When rendering waits for
    // data, the position holds the time back instead.
    return std::clamp(std::min(m_position, estimate) / rate, 0.0, m_source->duration);
}

double StreamingAudioPlayer::step() const {
    if (!m_source || !m_stream) {
        return 0.0;
    }
    // A 384000 Hz source at rate 1 on a 48000 Hz output steps by 8 samples per frame; at rate 0.1
    // it steps by 0.8 and is interpolated.
    return m_source->sampleRate * std::max(lowestRate, m_playbackRate) / m_stream->sampleRate();
}

void StreamingAudioPlayer::startProcessor(quint64 id) {
    if (!m_source || m_stream) {
        return;
    }
    m_stream = m_output.open(m_source->channelCount, blockFrames,
                             [this, id](const AudioBlock& block) { render(block, id); });
    if (!m_stream) {
        return;
    }
    resetClock(true);
    m_callbacks.onPlay();
}

void StreamingAudioPlayer::stopProcessor() {
    // Read before the stream goes, since the clock needs the stream's time.
    const double heard = currentTime().value_or(0.0);
    m_stream.reset();
    m_resampler.reset();
    if (m_source) {
        // A pause resumes where the sound was heard, not where rendering had got to.
        m_position = heard * m_source->sampleRate;
    }
    resetClock(false);
    ++m_requestId;
}

void StreamingAudioPlayer::resetClock(bool withContext) {
    m_clockPositionSample = m_position;
    // Without a context time, currentTime answers the bare position; with one, the estimate runs
    // on from this moment.
    m_clockContextTime = withContext && m_stream ? std::optional<double>(m_stream->time()) : std::nullopt;
}

void StreamingAudioPlayer::render(const AudioBlock& block, quint64 id) {
    // Also covers a block asked for before open has returned, when m_stream is not set yet.
    if (!m_source || !m_stream || id != m_requestId) {
        return;
    }
    const double rate = m_source->sampleRate;
    const double step = this->step();
    const double end = m_source->duration * rate;
    m_cache.ensureBuffered(qint64(std::floor(m_position)));
    const BlockEnd outcome =
        step > 1.0 ? renderBandLimited(block, step, end) : renderInterpolated(block, step, end);
    if (outcome == BlockEnd::Ended) {
        // Closing the output from inside its own callback is not allowed: finish from the event loop.
        QMetaObject::invokeMethod(
            this,
            [this, id] {
                // A stop or a new start before the event loop gets here has changed the id, and
                // this end no longer counts.
                if (id == m_requestId) {
                    finish();
                }
            },
            Qt::QueuedConnection);
        return;
    }
    // At 48000 Hz this is every 2400 samples. The absolute difference also catches a seek
    // backwards.
    if (std::abs(m_position - m_lastTimeUpdateSample) >= rate * timeReportSeconds) {
        m_lastTimeUpdateSample = m_position;
        m_callbacks.onTimeChange(currentTime().value_or(0.0));
    }
}

StreamingAudioPlayer::BlockEnd StreamingAudioPlayer::renderInterpolated(const AudioBlock& block, double step,
                                                                        double end) {
    for (int frame = 0; frame < block.frames; ++frame) {
        if (m_position >= end) {
            return BlockEnd::Ended;
        }
        const auto i = qint64(std::floor(m_position));
        const double f = m_position - double(i);
        const StreamChunkCache::Chunk* a = m_cache.chunkForSample(i);
        if (!a) {
            m_cache.ensureBuffered(i);
            // The position stays on the first frame not rendered, so the next block goes on from
            // there without skipping.
            return BlockEnd::Waiting;
        }
        // The neighbour may lie in the next chunk. If that is not cached, the sample stands in for
        // its own neighbour. The second lookup only reorders the list, so the first chunk stays
        // valid.
        const StreamChunkCache::Chunk* b = a->holds(i + 1) ? a : m_cache.chunkForSample(i + 1);
        const qint64 j = b ? i + 1 : i;
        if (!b) {
            b = a;
        }
        for (int c = 0; c < block.channels; ++c) {
            const float x0 = sampleOf(a->range, c, i);
            const float x1 = sampleOf(b->range, c, j);
            // At position 10.25, between samples of 2 and 4, the result is 2.5.
            block.channel(c)[frame] = float(x0 + (x1 - x0) * f);
        }
        m_position += step;
    }
    return BlockEnd::Filled;
}

// Keeps two places in the source: m_feedSample is the next input for the resampler, m_position the
// time of the next output frame. Input runs ahead of output, so each advances by its own count.
StreamingAudioPlayer::BlockEnd StreamingAudioPlayer::renderBandLimited(const AudioBlock& block, double step,
                                                                       double end) {
    // A rate change alters the step and lands here too; feeding then restarts from the rendered
    // position, not from the old input place.
    if (!m_resampler || m_resampler->step() != step || m_resampler->channels() != block.channels) {
        m_resampler = std::make_unique<BandLimitedResampler>(step, block.channels);
        m_feedSample = qint64(std::floor(m_position));
    }
    const qint64 endSample = m_cache.endSample();
    std::vector<const float*> in(static_cast<std::size_t>(block.channels));
    std::vector<float*> out(static_cast<std::size_t>(block.channels));
    qsizetype produced = 0;
    while (produced < block.frames) {
        if (m_position >= end) {
            return BlockEnd::Ended;
        }
        qsizetype available = 0;
        // Zeros push the last real samples through the filter until the output reaches the end.
        if (m_feedSample >= endSample) {
            std::fill(in.begin(), in.end(), silence.data());
            available = qsizetype(silence.size());
        } else {
            const StreamChunkCache::Chunk* chunk = m_cache.chunkForSample(m_feedSample);
            if (!chunk) {
                m_cache.ensureBuffered(m_feedSample);
                return BlockEnd::Waiting;
            }
            const qsizetype offset = m_feedSample - chunk->start();
            available = std::min(chunk->end(), endSample) - m_feedSample;
            for (int c = 0; c < block.channels; ++c) {
                in[std::size_t(c)] = c < int(chunk->range.channels.size())
                                         ? chunk->range.channels[std::size_t(c)].data() + offset
                                         : silence.data();
            }
            // A missing channel points at the silence buffer, so the run must not be longer than
            // that buffer.
            if (int(chunk->range.channels.size()) < block.channels) {
                available = std::min<qsizetype>(available, qsizetype(silence.size()));
            }
        }
        // Feed no more than the rest of the block needs, so the resampler holds little ahead.
        const auto needed = qsizetype(std::ceil(double(block.frames - produced) * step)) + 64;
        // For a full block of 4096 frames at step 8 the bound is 32768 + 64 = 32832 input samples.
        available = std::min(available, needed);
        for (int c = 0; c < block.channels; ++c) {
            out[std::size_t(c)] = block.channel(c) + produced;
        }
        qsizetype consumed = 0;
        const qsizetype written =
            m_resampler->process(in.data(), available, out.data(), block.frames - produced, consumed);
        m_feedSample += consumed;
        const auto framesToEnd = qsizetype(std::ceil((end - m_position) / step));
        // With 100 samples left at step 8, 13 frames reach the end. What the resampler wrote
        // beyond them comes from the silence fed in and is cleared with the rest of the block.
        if (written >= framesToEnd) {
            for (int c = 0; c < block.channels; ++c) {
                std::fill(out[std::size_t(c)] + framesToEnd, block.channel(c) + block.frames, 0.0F);
            }
            m_position = end;
            return BlockEnd::Ended;
        }
        m_position += double(written) * step;
        produced += written;
        // No input taken and no output made: another turn would change nothing, and the loop would
        // not end.
        if (written == 0 && consumed == 0) {
            return BlockEnd::Waiting;
        }
    }
    return BlockEnd::Filled;
}

void StreamingAudioPlayer::finish() {
    stopProcessor();
    if (!m_source) {
        return;
    }
    // Overrides the heard time stored by stopProcessor, which can lag behind the last rendered
    // block.
    m_position = m_source->duration * m_source->sampleRate;
    m_callbacks.onTimeChange(m_source->duration);
    m_callbacks.onEnded();
}

} // namespace kolibra
