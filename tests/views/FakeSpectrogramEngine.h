#pragma once

#include "views/tiles/SpectrogramTileCache.h"

#include <QCoreApplication>
#include <QPromise>
#include <memory>
#include <stdexcept>
#include <vector>

namespace kolibra::test {

/** Delivers the queued results and the reads and jobs they start in turn. */
inline void pump() {
    for (int i = 0; i < 8; ++i) {
        QCoreApplication::processEvents();
    }
}

/** Stands in for the spectral engine: jobs stay pending until the test finishes or fails them. */
struct FakeSpectrogramEngine {
    struct Job {
        qint64 channelStartSample;
        qint64 channelLength;
        qint64 startSample;
        qint64 endSample;
        int fftSize;
        double overlap;
        std::shared_ptr<QPromise<SpectrogramFrames>> promise;
        bool done = false;
    };
    std::vector<Job> jobs;

    // Jobs still pending at the end fail, as the engine's jobs do when it goes away.
    ~FakeSpectrogramEngine() {
        for (std::size_t i = 0; i < jobs.size(); ++i) {
            if (!jobs[i].done) {
                failJob(i);
            }
        }
    }

    SpectrogramComputer computer() {
        return [this](const SampleArray& channel, qint64 channelStart, qint64 start, qint64 end, int fftSize,
                      double overlap, const QString&) {
            auto promise = std::make_shared<QPromise<SpectrogramFrames>>();
            promise->start();
            jobs.push_back({channelStart, qint64(channel.size()), start, end, fftSize, overlap, promise});
            return promise->future();
        };
    }

    int pending() const {
        int n = 0;
        for (const Job& job : jobs) {
            n += job.done ? 0 : 1;
        }
        return n;
    }

    void finish(std::size_t index) {
        Job& job = jobs[index];
        SpectrogramFrames frames;
        frames.fftSize = job.fftSize;
        frames.startSample = job.startSample;
        frames.frames.assign(std::size_t(job.fftSize / 2), -120.0f);
        job.promise->addResult(std::move(frames));
        job.promise->finish();
        job.done = true;
        pump();
    }

    void failJob(std::size_t index) {
        jobs[index].promise->setException(std::make_exception_ptr(std::runtime_error("worker failed")));
        jobs[index].promise->finish();
        jobs[index].done = true;
        pump();
    }

    /** Finishes jobs, including those that finishing starts, until none is pending. */
    void finishAll() {
        for (bool any = true; any;) {
            pump();
            any = false;
            for (std::size_t i = 0; i < jobs.size(); ++i) {
                if (!jobs[i].done) {
                    finish(i);
                    any = true;
                }
            }
        }
    }
};

} // namespace kolibra::test
