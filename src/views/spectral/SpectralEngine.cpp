/*
 * Hands spectral jobs to background threads and brings the results back as futures. Each
 * submission registers an id in a pending list and posts a job; the job posts its result or
 * exception back to the engine's thread, where the list settles the future. Submitting from that
 * same thread keeps the lists on one thread, as nothing here locks them. Whole, fed and finishing
 * power spectra share one worker, whose order of arrival keeps a stream's pieces ahead of its
 * finish.
 */
#include "views/spectral/SpectralEngine.h"

#include "host/ThreadHandOff.h"
#include "views/spectral/AllocatorTuning.h"
#include "views/spectral/SpectrogramComputation.h"

#include <QThread>
#include <algorithm>

namespace kolibra {

int SpectralEngine::workerCountFor(int logicalProcessors) {
    // The inner max treats counts below 1 as 1; the outer one is still needed because 1 / 2 is 0.
    // 7 processors give 3 workers.
    return std::max(1, std::max(1, logicalProcessors) / 2);
}

int SpectralEngine::defaultWorkerCount() {
    return workerCountFor(QThread::idealThreadCount());
}

SpectralEngine::SpectralEngine(int spectrogramWorkers, QObject* parent) : QObject(parent) {
    keepLargeBlocksInHeap();
    // submitSpectrogram dereferences the least busy slot without a check, so the pool must never
    // be empty.
    const int count = std::max(1, spectrogramWorkers);
    for (int i = 0; i < count; ++i) {
        auto slot = std::make_unique<Slot<SpectrogramFrames>>();
        slot->worker = std::make_unique<SpectralWorker>(QStringLiteral("spectrogram-%1").arg(i));
        m_spectrogramSlots.push_back(std::move(slot));
    }
    m_powerSlot.worker = std::make_unique<SpectralWorker>(QStringLiteral("power-spectrum"));
}

SpectralEngine::~SpectralEngine() {
    // Stop the threads before the pending tables go: a running job may still post its result.
    for (auto& slot : m_spectrogramSlots)
        slot->worker.reset();
    m_powerSlot.worker.reset();
}

template <typename Result, typename Request, typename Compute>
QFuture<Result> SpectralEngine::dispatch(Slot<Result>& slot, Request request, Compute compute) {
    const int id = request.id;
    // Registered before the job is posted, so no result can come back for an id not yet in the
    // list.
    QFuture<Result> future = slot.pending.add(id);
    // The job keeps a raw pointer to the slot. The pool holds its slots by unique_ptr, so their
    // addresses stay fixed, and the destructor joins the workers before any slot is destroyed.
    Slot<Result>* target = &slot;
    slot.worker->post([this, target, id, compute, request = std::move(request)]() mutable {
        try {
            Result result = compute(request);
            postHandedOff(this, [target, id, result = std::move(result)]() mutable {
                target->pending.resolve(id, std::move(result));
            });
        } catch (...) {
            // The exception is captured here, inside the handler on the worker; on the engine's
            // thread current_exception() would no longer find it.
            postHandedOff(this,
                          [target, error = std::current_exception()] { target->pending.failAll(error); });
        }
    });
    return future;
}

template <typename Result, typename Job>
QFuture<Result> SpectralEngine::dispatchPower(PendingJobs<Result>& pending, int id, Job job) {
    // Feeds and spectra have different result types and so separate lists, but their ids come from
    // the same counter.
    QFuture<Result> future = pending.add(id);
    PendingJobs<Result>* target = &pending;
    m_powerSlot.worker->post([this, target, id, job = std::move(job)]() mutable {
        try {
            Result result = job();
            postHandedOff(this, [target, id, result = std::move(result)]() mutable {
                target->resolve(id, std::move(result));
            });
        } catch (...) {
            postHandedOff(this, [this, error = std::current_exception()] { failPowerJobs(error); });
        }
    });
    return future;
}

// Both lists belong to the one power worker, so a throwing feed also fails the finish waiting
// behind it, and a throwing spectrum fails the waiting feeds.
void SpectralEngine::failPowerJobs(const std::exception_ptr& error) {
    m_powerSlot.pending.failAll(error);
    m_powerFeeds.failAll(error);
}

QFuture<SpectrogramFrames>
SpectralEngine::computeSpectrogramSegment(const SampleArray& channel, std::int64_t channelStartSample,
                                          std::int64_t startSample, std::int64_t endSample, int fftSize,
                                          double overlap, const QString& windowKind) {
    return submitSpectrogram(cutSpectrogramSegment(channel, channelStartSample, startSample, endSample,
                                                   fftSize, overlap, windowKind));
}

QFuture<SpectrogramFrames> SpectralEngine::submitSpectrogram(SpectrogramRequest request) {
    // A job counts as pending until its result is delivered through the event loop, not just until
    // the worker has computed it. With 2, 1 and 1 jobs pending, the second worker is chosen.
    request.id = m_nextSpectrogramId++;
    // The least busy worker takes the job; min_element keeps the lowest index on a tie.
    auto slot =
        std::min_element(m_spectrogramSlots.begin(), m_spectrogramSlots.end(),
                         [](const auto& a, const auto& b) { return a->pending.size() < b->pending.size(); });
    // The lambda leaves the storage argument at its default, so each job fills a vector of its own
    // and shares no buffer with another.
    return dispatch(**slot, std::move(request),
                    [](const SpectrogramRequest& job) { return computeSpectrogramFrames(job); });
}

QFuture<std::vector<PowerSpectrumPoint>> SpectralEngine::computePowerSpectrum(std::vector<float> samples,
                                                                              double sampleRate, int fftSize,
                                                                              const QString& windowKind) {
    PowerSpectrumRequest request;
    request.id = m_nextPowerId++;
    request.samples = std::move(samples);
    request.sampleRate = sampleRate;
    request.fftSize = fftSize;
    request.windowKind = windowKind;
    // Moving the request leaves its int id unchanged, so the order in which the arguments are
    // evaluated does not matter. The qualified name is needed because this method hides the free
    // function.
    return dispatchPower(m_powerSlot.pending, request.id,
                         [request = std::move(request)] { return kolibra::computePowerSpectrum(request); });
}

PowerSpectrumStreamPtr SpectralEngine::startPowerSpectrum(std::int64_t expectedSamples, int fftSize,
                                                          const QString& windowKind) {
    return std::make_shared<PowerSpectrumStream>(expectedSamples, fftSize, windowKind);
}

QFuture<bool> SpectralEngine::feedPowerSpectrum(const PowerSpectrumStreamPtr& stream, SampleChannels channels,
                                                std::optional<int> channel, std::int64_t count) {
    // The captured shared pointer keeps the stream alive until the job has run, even if the caller
    // lets go of it.
    return dispatchPower(m_powerFeeds, m_nextPowerId++,
                         [stream, channels = std::move(channels), channel, count]() mutable {
                             const bool added = stream->add(channels, channel, count);
                             // The piece's samples are released here, on the worker, once used.
                             channels.clear();
                             return added;
                         });
}

QFuture<std::vector<PowerSpectrumPoint>>
SpectralEngine::finishPowerSpectrum(const PowerSpectrumStreamPtr& stream, double sampleRate) {
    return dispatchPower(m_powerSlot.pending, m_nextPowerId++,
                         [stream, sampleRate] { return stream->finish(sampleRate); });
}

std::vector<int> SpectralEngine::pendingSpectrogramJobs() const {
    std::vector<int> counts;
    counts.reserve(m_spectrogramSlots.size());
    for (const auto& slot : m_spectrogramSlots)
        counts.push_back(slot->pending.size());
    return counts;
}

} // namespace kolibra
