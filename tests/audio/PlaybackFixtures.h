#pragma once

#include "audio/TimelineReading.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPromise>
#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <memory>
#include <vector>

namespace kolibra::test {

/** `seconds` of a sine at `frequency` Hz sampled at `rate`. */
inline std::vector<float> sine(double frequency, double rate, double seconds, double amplitude = 0.5) {
    std::vector<float> samples(static_cast<std::size_t>(std::llround(rate * seconds)));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = float(amplitude * std::sin(2.0 * M_PI * frequency * double(i) / rate));
    }
    return samples;
}

/** The amplitude of the component at `frequency` in dB (a full-scale sine reads 0), Hann-windowed. */
inline double levelDb(const std::vector<float>& samples, double frequency, double rate) {
    std::complex<double> sum;
    const double n = double(samples.size());
    const std::complex<double> rotation = std::polar(1.0, -2.0 * M_PI * frequency / rate);
    std::complex<double> phasor = 1.0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double window = 0.5 - 0.5 * std::cos(2.0 * M_PI * double(i) / n);
        sum += window * double(samples[i]) * phasor;
        phasor *= rotation;
    }
    return 20.0 * std::log10(std::abs(sum) / (n * 0.25) + 1e-12);
}

/** The last 8,192 samples at most: enough resolution, and the scans stay quick. */
inline std::vector<float> analysisWindow(const std::vector<float>& samples) {
    const std::size_t n = std::min<std::size_t>(samples.size(), 8192);
    return {samples.end() - std::ptrdiff_t(n), samples.end()};
}

/** The loudest frequency between `low` and `high`, scanned every `stepHz`. */
inline double dominantFrequency(const std::vector<float>& all, double rate, double low, double high,
                                double stepHz = 10.0) {
    const std::vector<float> samples = analysisWindow(all);
    double best = low;
    double bestLevel = -1e9;
    for (double f = low; f <= high; f += stepHz) {
        const double level = levelDb(samples, f, rate);
        if (level > bestLevel) {
            bestLevel = level;
            best = f;
        }
    }
    return best;
}

/** The loudest level between `low` and `high` (dB), scanned every `stepHz`. */
inline double loudestLevelDb(const std::vector<float>& all, double rate, double low, double high,
                             double stepHz = 25.0) {
    const std::vector<float> samples = analysisWindow(all);
    double loudest = -1e9;
    for (double f = low; f <= high; f += stepHz) {
        loudest = std::max(loudest, levelDb(samples, f, rate));
    }
    return loudest;
}

inline double peak(const std::vector<float>& samples) {
    double p = 0.0;
    for (float s : samples) {
        p = std::max(p, double(std::abs(s)));
    }
    return p;
}

/** Runs the event loop until `done` holds or `timeoutMs` passes; answers `done()`. */
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return done();
}

/**
 * A sequence in memory read like the progressive source. Answers at once, or holds the answers back
 * until `release()` when `deferred` is set; counts the reads.
 */
class SignalSource {
public:
    SignalSource(std::vector<std::vector<float>> channels, double rate)
        : m_channels(std::move(channels)), m_rate(rate) {}

    double rate() const { return m_rate; }
    qint64 length() const { return qint64(m_channels.front().size()); }
    double duration() const { return double(length()) / m_rate; }
    SampleChannels sampleChannels() const {
        SampleChannels out;
        for (const auto& channel : m_channels) {
            out.emplace_back(channel);
        }
        return out;
    }

    bool deferred = false;
    int reads = 0;

    AudioRangeReader reader() {
        return [this](qint64 start, qint64 count) {
            ++reads;
            auto promise = std::make_shared<QPromise<RangeResult>>();
            promise->start();
            QFuture<RangeResult> future = promise->future();
            RangeResult range = read(start, count);
            if (deferred) {
                m_held.push_back([promise, range] {
                    promise->addResult(range);
                    promise->finish();
                });
            } else {
                promise->addResult(range);
                promise->finish();
            }
            return future;
        };
    }

    /** Lets the held answers through. */
    void release() {
        for (auto& answer : std::exchange(m_held, {})) {
            answer();
        }
    }
    std::size_t held() const { return m_held.size(); }

private:
    RangeResult read(qint64 start, qint64 count) const {
        const qint64 from = std::clamp<qint64>(start, 0, length());
        const qint64 n = std::clamp<qint64>(count, 0, length() - from);
        RangeResult range;
        for (const auto& channel : m_channels) {
            range.channels.emplace_back(
                std::vector<float>(channel.begin() + from, channel.begin() + from + n));
        }
        range.startSample = from;
        range.sampleCount = n;
        range.sampleRate = m_rate;
        range.duration = double(n) / m_rate;
        return range;
    }

    std::vector<std::vector<float>> m_channels;
    double m_rate;
    std::vector<std::function<void()>> m_held;
};

} // namespace kolibra::test
