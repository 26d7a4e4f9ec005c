/*
 * Computes a power spectrum piece by piece, with reading and worker computation overlapping.
 * start() opens a stream on the engine and calls pump(), which decides the next step from the
 * state: read a piece, wait, or finish. Each piece read goes through feed() to the worker, and
 * pump() is called again after the handover and after the worker has added it. Every ending passes
 * through end(), which emits the result once.
 */
#include "views/power/PowerSpectrumRun.h"

#include "audio/FutureSupport.h"
#include "views/spectral/SpectralEngine.h"

#include <QTimer>
#include <algorithm>

namespace kolibra {

namespace {
// Two pieces on the worker keep it busy while the next one is read, and no more are held.
constexpr int maxPiecesOnWorker = 2;
} // namespace

PowerSpectrumRun::PowerSpectrumRun(SpectralEngine& engine, PowerSpectrumJob job, QObject* parent)
    : QObject(parent), m_engine(engine), m_job(std::move(job)) {}

PowerSpectrumRun::~PowerSpectrumRun() {
    // The stream exists only after start().
    if (m_stream) {
        m_stream->cancel();
    }
}

void PowerSpectrumRun::start() {
    m_stream = m_engine.startPowerSpectrum(m_job.sampleCount, m_job.fftSize, m_job.windowKind);
    m_next = m_job.firstSample;
    pump();
}

void PowerSpectrumRun::cancel() {
    if (m_stream) {
        m_stream->cancel();
    }
    // Answered through the event loop, like every other ending.
    QTimer::singleShot(0, this, [this] { end(std::nullopt); });
}

void PowerSpectrumRun::pump() {
    if (m_ended || m_finishing || (m_stream && m_stream->isCancelled())) {
        return;
    }
    const auto fail = [this](const std::exception_ptr&) { end(std::nullopt); };
    const qint64 endSample = m_job.firstSample + m_job.sampleCount;
    // One read runs at a time. For 5,000,000 samples from 0 the pieces start at 0, 2,000,000 and
    // 4,000,000, the last with 1,000,000 samples; the third is not read while the first two are
    // both still on the worker.
    if (!m_reading && m_next < endSample && m_inFlight < maxPiecesOnWorker) {
        const qint64 count = std::min(maxChunkSamples, endSample - m_next);
        const qint64 start = m_next;
        m_next += count;
        m_reading = true;
        whenSettled(
            m_job.read(start, count), this,
            [this, count](RangeResult piece) {
                m_reading = false;
                feed(std::move(piece), count);
            },
            fail);
        return;
    }
    // The spectrum is complete only when all samples are read and the worker has added each piece.
    // An empty interval comes here on the first call. m_finishing keeps a later pump() from
    // finishing twice.
    if (!m_reading && m_next >= endSample && m_inFlight == 0) {
        m_finishing = true;
        whenSettled(
            m_engine.finishPowerSpectrum(m_stream, m_job.sampleRate), this,
            [this](std::vector<PowerSpectrumPoint> points) {
                if (m_stream->isCancelled()) {
                    end(std::nullopt);
                    return;
                }
                end(std::move(points));
            },
            fail);
    }
}

void PowerSpectrumRun::feed(RangeResult piece, qint64 expected) {
    if (m_ended || m_stream->isCancelled()) {
        return;
    }
    // The worker is told to take `expected` samples, so the piece must hold at least that many.
    if (piece.sampleCount < expected || piece.channels.empty()) {
        end(std::nullopt);
        return;
    }
    ++m_inFlight;
    whenSettled(
        m_engine.feedPowerSpectrum(m_stream, std::move(piece.channels), m_job.channel, expected), this,
        [this](bool added) {
            --m_inFlight;
            if (added) {
                pump();
            }
        },
        [this](const std::exception_ptr&) { end(std::nullopt); });
    // The next read starts now, while the worker is still busy with this piece.
    pump();
}

void PowerSpectrumRun::end(std::optional<std::vector<PowerSpectrumPoint>> points) {
    if (m_ended) {
        return;
    }
    // Set before the signal, so a slot that cancels the run cannot cause a second one.
    m_ended = true;
    emit finished(std::move(points));
}

} // namespace kolibra
