/*
 * Gathers one power spectrum from pieces on the worker: add() passes each piece to the
 * accumulator, and finish() turns the total into points and drops the accumulator. Both check the
 * cancel flag on entry, and the accumulator polls the same flag while it works.
 */
#include "views/spectral/PowerSpectrumStream.h"

#include <span>

namespace kolibra {

PowerSpectrumAccumulator& PowerSpectrumStream::accumulator() {
    // Whichever of add() or finish() runs first makes it, so an invalid FFT size throws inside the
    // worker's job.
    if (!m_accumulator) {
        m_accumulator =
            std::make_unique<PowerSpectrumAccumulator>(m_fftSize, m_windowKind, m_expectedSamples);
        m_accumulator->setStopFlag(&m_cancelled);
    }
    return *m_accumulator;
}

bool PowerSpectrumStream::add(const SampleChannels& channels, std::optional<int> channel,
                              std::int64_t count) {
    if (isCancelled()) {
        // An overtaken computation gives its memory back at once.
        m_accumulator.reset();
        m_mixed = {};
        return false;
    }
    std::vector<std::span<const float>> views;
    views.reserve(channels.size());
    for (const SampleArray& samples : channels) {
        views.push_back(samples.span());
    }
    const auto length = static_cast<std::size_t>(std::max<std::int64_t>(0, count));
    // The mean of a single channel is that channel. A negative channel becomes a huge index, fails
    // the size test below and goes to the mixer.
    const std::optional<std::size_t> alone =
        channel ? std::optional<std::size_t>(static_cast<std::size_t>(*channel))
                : (views.size() == 1 ? std::optional<std::size_t>(0) : std::nullopt);
    if (alone && *alone < views.size() && views[*alone].size() >= length) {
        // One channel with all its samples: analysed where it lies, without a copy.
        accumulator().add(views[*alone].first(length));
    } else {
        mixForPowerSpectrum(views, channel, length, m_mixed);
        accumulator().add(m_mixed);
    }
    return !isCancelled();
}

std::vector<PowerSpectrumPoint> PowerSpectrumStream::finish(double sampleRate) {
    if (isCancelled()) {
        m_accumulator.reset();
        return {};
    }
    std::vector<PowerSpectrumPoint> points = accumulator().result(sampleRate);
    m_accumulator.reset();
    m_mixed = {};
    return points;
}

} // namespace kolibra
