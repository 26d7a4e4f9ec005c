#pragma once

#include "host/ThreadHandOff.h"

#include <QObject>
#include <QThread>
#include <utility>

namespace kolibra {

/**
 * One background thread with its own queue: posted jobs run one at a time, in the order they
 * were posted. Destroying the worker waits for the running job and drops the queued ones.
 */
class SpectralWorker {
public:
    explicit SpectralWorker(const QString& name);
    ~SpectralWorker();
    SpectralWorker(const SpectralWorker&) = delete;
    SpectralWorker& operator=(const SpectralWorker&) = delete;

    /** Queues a callable (move-only captures allowed) to run on the worker thread. */
    template <typename Job> void post(Job&& job) {
        QMetaObject::invokeMethod(m_receiver, handedOff(std::forward<Job>(job)), Qt::QueuedConnection);
    }

private:
    QThread m_thread;
    QObject* m_receiver;
};

} // namespace kolibra
