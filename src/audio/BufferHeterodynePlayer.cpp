/*
 * Plays a heterodyne of samples held in memory through a stream that calls back for each block.
 * start() opens the stream, then sets up the synthesizer, loop and position; from then on render()
 * lets the synthesizer move m_position. Holding a stream is what counts as playing.
 */
#include "audio/BufferHeterodynePlayer.h"

#include <algorithm>

namespace kolibra {

BufferHeterodynePlayer::BufferHeterodynePlayer(AudioOutput& output, HeterodyneCallbacks callbacks,
                                               QObject* parent)
    : QObject(parent), m_output(output), m_callbacks(std::move(callbacks)) {}

BufferHeterodynePlayer::~BufferHeterodynePlayer() = default;

void BufferHeterodynePlayer::start(const HeterodyneStart& options) {
    // A restart therefore reports onStop before onStart, and onStop alone if the new stream does
    // not open.
    if (m_stream) {
        stop();
    }
    m_stream = m_output.open(1, blockFrames, [this](const AudioBlock& block) { render(block); });
    if (!m_stream) {
        return;
    }
    const double length = double(options.samples.size());
    const double rate = options.sampleRate;
    m_samples = options.samples;
    m_frequency = options.frequency;
    // With 384,000 Hz samples, a factor of 1 and a 48,000 Hz stream, the step is 8.
    m_synthesizer = std::make_unique<HeterodyneSynthesizer>(
        m_stream->sampleRate(), rate * options.interpretationFactor / m_stream->sampleRate());
    // The loop ends at the end of the range or of the samples, whichever comes first.
    m_loop = {std::clamp(options.loopStartTime * rate, 0.0, length),
              std::min(options.endTime * rate, length)};
    m_position = std::clamp(options.startTime * rate, 0.0, length);
    m_callbacks.onStart();
}

void BufferHeterodynePlayer::stop(bool resetPosition) {
    // The stream goes first because its callback renders through the synthesizer.
    m_stream.reset();
    m_synthesizer.reset();
    if (resetPosition) {
        m_position = 0.0;
    }
    m_callbacks.onStop();
}

void BufferHeterodynePlayer::release() {
    stop(true);
    m_samples = SampleArray();
}

void BufferHeterodynePlayer::seek(double seconds, double sampleRate) {
    m_position = seconds * sampleRate;
    // Otherwise samples already mixed from the old place would be heard after the jump.
    if (m_synthesizer) {
        m_synthesizer->dropPending();
    }
}

void BufferHeterodynePlayer::render(const AudioBlock& block) {
    if (!m_synthesizer) {
        return;
    }
    const SampleArray& samples = m_samples;
    m_synthesizer->render(block.channel(0), block.frames, m_position, m_loop, m_frequency,
                          [&samples](qint64 index) {
                              // An empty run that is not missing means the end of the source: the
                              // synthesizer plays silence there instead of waiting.
                              if (index < 0 || index >= samples.size()) {
                                  return SourceRun{};
                              }
                              return SourceRun{samples.data() + index, samples.size() - index, false};
                          });
}

} // namespace kolibra
