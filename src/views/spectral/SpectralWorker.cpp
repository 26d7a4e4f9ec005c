/*
 * Runs jobs on a private thread by queueing calls to an object that lives there.
 */
#include "views/spectral/SpectralWorker.h"

namespace kolibra {

SpectralWorker::SpectralWorker(const QString& name) : m_receiver(new QObject) {
    m_thread.setObjectName(name);
    m_receiver->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, m_receiver, &QObject::deleteLater);
    markHandOffWhenFinished(m_thread);
    m_thread.start();
}

SpectralWorker::~SpectralWorker() {
    m_thread.quit();
    // A QThread must have finished before it is destroyed.
    m_thread.wait();
    acceptHandOff(&m_thread);
}

} // namespace kolibra
