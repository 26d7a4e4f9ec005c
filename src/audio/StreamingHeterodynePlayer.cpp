/*
 * Plays a streamed source as one heterodyned channel. Starting turns the times into sample
 * positions, waits for the first chunk, then opens the output and builds a synthesizer for its
 * rate. For each block the synthesizer gets the position, loop and frequency, and fetches source
 * runs through a lookup into the chunk cache. Each start and stop raises the request id, so a read
 * answered late cannot open an output for an earlier request.
 */
#include "audio/StreamingHeterodynePlayer.h"

#include <algorithm>
#include <cmath>

namespace kolibra {

StreamingHeterodynePlayer::StreamingHeterodynePlayer(AudioOutput& output, HeterodyneCallbacks callbacks,
                                                     QObject* parent)
    : QObject(parent), m_output(output), m_callbacks(std::move(callbacks)), m_cache(this) {}

StreamingHeterodynePlayer::~StreamingHeterodynePlayer() = default;

void StreamingHeterodynePlayer::start(const HeterodyneStart& options) {
    const StreamedSourcePtr previous = m_source;
    // Runs before the options are checked, so onStop is called on each start, even one that is
    // then refused.
    stop();
    const StreamedSourcePtr& source = options.source;
    if (!source || !(source->sampleRate > 0) || !(source->duration > 0)) {
        return;
    }
    m_source = source;
    // Stopping keeps the source, so restarting on the same one reuses its cached chunks. After
    // release there is no previous source and the cache is set up again.
    if (source != previous) {
        m_cache.setSource(source->readSampleRange, source->sampleRate, source->duration);
    }
    const quint64 id = ++m_requestId;
    const auto toSample = [&](double seconds) {
        return std::floor(std::clamp(seconds, 0.0, source->duration) * source->sampleRate);
    };
    const double loopStart = toSample(options.loopStartTime);
    // The loop end is never before its start: a start at 2 s and an end at 1 s at 48000 Hz give
    // 96000 for both.
    m_loop = {loopStart, std::max(loopStart, toSample(options.endTime))};
    m_position = toSample(options.startTime);
    m_frequency = options.frequency;
    const double factor = options.interpretationFactor;
    m_cache.ensureChunk(m_position, [this, id, factor](bool cached) {
        if (cached && id == m_requestId && m_source) {
            startProcessor(id, factor);
        }
    });
}

void StreamingHeterodynePlayer::startProcessor(quint64 id, double interpretationFactor) {
    m_stream = m_output.open(1, blockFrames, [this, id](const AudioBlock& block) { render(block, id); });
    if (!m_stream) {
        return;
    }
    const double outputRate = m_stream->sampleRate();
    // Built after opening because the output rate is known only then; until it exists, render does
    // nothing. A 384000 Hz source with factor 1 on a 48000 Hz output gives a ratio of 8.
    m_synthesizer = std::make_unique<HeterodyneSynthesizer>(
        outputRate, m_source->sampleRate * interpretationFactor / outputRate);
    m_callbacks.onStart();
}

void StreamingHeterodynePlayer::stop(bool resetPosition) {
    // The stream goes before the synthesizer its blocks are rendered with.
    m_stream.reset();
    m_synthesizer.reset();
    ++m_requestId;
    if (resetPosition) {
        m_position = 0.0;
    }
    m_callbacks.onStop();
}

void StreamingHeterodynePlayer::release() {
    stop(true);
    m_source = nullptr;
    m_cache.clear();
}

void StreamingHeterodynePlayer::seek(double seconds) {
    if (!m_source) {
        return;
    }
    m_position = std::floor(std::clamp(seconds, 0.0, m_source->duration) * m_source->sampleRate);
    if (m_synthesizer) {
        m_synthesizer->dropPending();
    }
    if (m_stream) {
        m_cache.ensureBuffered(qint64(m_position));
    }
}

double StreamingHeterodynePlayer::currentTime(double sampleRate) const {
    // The rate passed in matters only when there is no source.
    return m_position / (m_source ? m_source->sampleRate : sampleRate);
}

void StreamingHeterodynePlayer::render(const AudioBlock& block, quint64 id) {
    if (!m_source || !m_stream || !m_synthesizer || id != m_requestId) {
        return;
    }
    m_cache.ensureBuffered(qint64(std::floor(m_position)));
    StreamChunkCache& cache = m_cache;
    const qint64 endSample = cache.endSample();
    // The lookup has three answers: an empty run outside the sequence, a run flagged true while
    // its chunk is being read, or a pointer to cached samples. Index 100000 in a chunk from 0 to
    // 192000 offers 92000 samples, fewer if the sequence ends sooner.
    m_synthesizer->render(block.channel(0), block.frames, m_position, m_loop, m_frequency,
                          [&cache, endSample](qint64 index) {
                              if (index < 0 || index >= endSample) {
                                  return SourceRun{};
                              }
                              const StreamChunkCache::Chunk* chunk = cache.chunkForSample(index);
                              if (!chunk || chunk->range.channels.empty()) {
                                  cache.ensureBuffered(index);
                                  return SourceRun{nullptr, 0, true};
                              }
                              // Only the first channel is heard, whatever the source holds.
                              const SampleArray& samples = chunk->range.channels.front();
                              return SourceRun{samples.data() + (index - chunk->start()),
                                               std::min(chunk->end(), endSample) - index, false};
                          });
}

} // namespace kolibra
