#pragma once

#include "audio/TimelineReading.h"
#include "views/spectral/PowerSpectrumStream.h"

#include <QObject>
#include <optional>
#include <vector>

namespace kolibra {

class SpectralEngine;

/** One power spectrum computation: the samples it reads, how it reads them and what it computes. */
struct PowerSpectrumJob {
    qint64 firstSample = 0;
    qint64 sampleCount = 0;
    /** Reads `count` samples from `start`; an answer with fewer samples ends the computation. */
    AudioRangeReader read;
    /** The channel analysed alone, or the mean of all channels. */
    std::optional<int> channel;
    int fftSize = 512;
    QString windowKind;
    /** Labels the bins (displayed hertz). */
    double sampleRate = 0.0;
};

/**
 * Computes a power spectrum of any length in pieces of at most maxChunkSamples: each piece is read,
 * handed to the power spectrum worker and released there, so memory stays bounded whatever the
 * interval. At most two pieces wait on the worker while the next one is read. Ends with `finished`,
 * once, through the event loop: the points, or none when a read or the worker failed or when it was
 * cancelled (a cancelled run stops reading and the worker skips what it still holds of it).
 */
class PowerSpectrumRun : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 maxChunkSamples = 2'000'000;

    PowerSpectrumRun(SpectralEngine& engine, PowerSpectrumJob job, QObject* parent = nullptr);
    ~PowerSpectrumRun() override;

    void start();
    void cancel();

signals:
    void finished(std::optional<std::vector<kolibra::PowerSpectrumPoint>> points);

private:
    void pump();
    void feed(RangeResult piece, qint64 expected);
    void end(std::optional<std::vector<PowerSpectrumPoint>> points);

    SpectralEngine& m_engine;
    PowerSpectrumJob m_job;
    PowerSpectrumStreamPtr m_stream;
    qint64 m_next = 0;
    bool m_reading = false;
    int m_inFlight = 0;
    bool m_finishing = false;
    bool m_ended = false;
};

} // namespace kolibra
