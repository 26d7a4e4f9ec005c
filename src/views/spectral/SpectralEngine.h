#pragma once

#include "views/spectral/PendingJobs.h"
#include "views/spectral/PowerSpectrum.h"
#include "views/spectral/PowerSpectrumStream.h"
#include "views/spectral/SpectralWorker.h"
#include "views/spectral/SpectrogramFrames.h"

#include <QFuture>
#include <QObject>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace kolibra {

/**
 * Spectral work off the UI thread: a pool of spectrogram workers and one power spectrum worker,
 * each a thread of its own that handles its jobs in order of arrival. Results complete the
 * returned futures on the engine's thread, through its event loop, never inside the call; attach
 * continuations with QFuture::then(context, ...) (take the QFuture and call takeResult() to move
 * the frames out instead of copying them). A job that throws fails every job pending on its
 * worker with that error; the worker keeps serving later jobs. Jobs cannot be cancelled:
 * callers drop results they no longer want. The engine knows nothing of files or channels.
 */
class SpectralEngine : public QObject {
    Q_OBJECT
public:
    /** P = max(1, floor(C/2)) spectrogram workers for C logical processors (C < 1 counts as 1). */
    static int workerCountFor(int logicalProcessors);
    /** The pool size for this machine. */
    static int defaultWorkerCount();

    explicit SpectralEngine(int spectrogramWorkers = defaultWorkerCount(), QObject* parent = nullptr);
    ~SpectralEngine() override;

    int workerCount() const { return static_cast<int>(m_spectrogramSlots.size()); }

    /**
     * Frames of [startSample, endSample) of one channel array whose first element is the absolute
     * sample channelStartSample. The job shares the range widened by fftSize on each side; nothing is
     * copied.
     */
    QFuture<SpectrogramFrames> computeSpectrogramSegment(const SampleArray& channel,
                                                         std::int64_t channelStartSample,
                                                         std::int64_t startSample, std::int64_t endSample,
                                                         int fftSize, double overlap,
                                                         const QString& windowKind);

    /** Submits an already cut request (its id is replaced by the pool's next job id). */
    QFuture<SpectrogramFrames> submitSpectrogram(SpectrogramRequest request);

    /** The averaged power spectrum of a block of samples, which moves to the worker. */
    QFuture<std::vector<PowerSpectrumPoint>> computePowerSpectrum(std::vector<float> samples,
                                                                  double sampleRate, int fftSize,
                                                                  const QString& windowKind);

    /**
     * A power spectrum fed in pieces, for blocks too long to hold at once: feed each piece in order,
     * then finish. Pieces run on the power spectrum worker in order with its other jobs; a feed answers
     * false once the stream is cancelled, and a cancelled stream finishes with no points.
     */
    PowerSpectrumStreamPtr startPowerSpectrum(std::int64_t expectedSamples, int fftSize,
                                              const QString& windowKind);
    /** `count` samples of the piece's channels: `channel`'s, or the mean of all without a channel. */
    QFuture<bool> feedPowerSpectrum(const PowerSpectrumStreamPtr& stream, SampleChannels channels,
                                    std::optional<int> channel, std::int64_t count);
    QFuture<std::vector<PowerSpectrumPoint>> finishPowerSpectrum(const PowerSpectrumStreamPtr& stream,
                                                                 double sampleRate);

    /** Jobs pending on each spectrogram worker, in worker order. */
    std::vector<int> pendingSpectrogramJobs() const;
    int pendingPowerSpectrumJobs() const { return m_powerSlot.pending.size() + m_powerFeeds.size(); }

private:
    template <typename Result> struct Slot {
        std::unique_ptr<SpectralWorker> worker;
        PendingJobs<Result> pending;
    };

    template <typename Result, typename Request, typename Compute>
    QFuture<Result> dispatch(Slot<Result>& slot, Request request, Compute compute);
    /** Runs `job` on the power worker; its failure fails every job pending there. */
    template <typename Result, typename Job>
    QFuture<Result> dispatchPower(PendingJobs<Result>& pending, int id, Job job);
    void failPowerJobs(const std::exception_ptr& error);

    std::vector<std::unique_ptr<Slot<SpectrogramFrames>>> m_spectrogramSlots;
    Slot<std::vector<PowerSpectrumPoint>> m_powerSlot;
    /** Pieces of streamed power spectra, pending on the same worker as m_powerSlot's jobs. */
    PendingJobs<bool> m_powerFeeds;
    int m_nextSpectrogramId = 0;
    int m_nextPowerId = 0;
};

} // namespace kolibra
