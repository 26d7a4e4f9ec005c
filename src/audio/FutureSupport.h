#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPromise>
#include <exception>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace kolibra {

/** Thrown into waiters of a future that ended without a result and without an error. */
class FutureCancelled : public std::runtime_error {
public:
    FutureCancelled() : std::runtime_error("The operation was cancelled.") {}
};

/**
 * Calls `ok(value)` or `fail(std::exception_ptr)` once `future` settles, always through the event loop
 * of the calling thread, and never after `context` (when given) is destroyed. The result is moved out:
 * the caller is the future's only consumer (SharedOutcome hands one outcome to several waiters).
 *
 * A watcher is used rather than QFuture::then: Qt 6.4's continuations crash when a promise with an
 * attached continuation is destroyed unfinished.
 */
template <typename T, typename Ok, typename Fail>
void whenSettled(QFuture<T> future, QObject* context, Ok ok, Fail fail) {
    auto* watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
                     [watcher, ok = std::move(ok), fail = std::move(fail)]() mutable {
                         watcher->deleteLater();
                         QFuture<T> done = watcher->future();
                         try {
                             done.waitForFinished();
                         } catch (...) {
                             fail(std::current_exception());
                             return;
                         }
                         if (done.resultCount() == 0) {
                             fail(std::make_exception_ptr(FutureCancelled()));
                             return;
                         }
                         ok(done.takeResult());
                     });
    watcher->setFuture(future);
}

/** A promise that several continuations can hold; it is started at once. */
template <typename T> std::shared_ptr<QPromise<T>> startedPromise() {
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    return promise;
}

template <typename T> void fulfil(QPromise<T>& promise, T value) {
    promise.addResult(std::move(value));
    promise.finish();
}

template <typename T> void reject(QPromise<T>& promise, std::exception_ptr error) {
    promise.setException(error);
    promise.finish();
}

/**
 * One outcome shared by any number of waiters. A QFuture takes a single continuation, so work that
 * several callers wait for hands each of them a future of its own and settles them all at once.
 */
template <typename T> class SharedOutcome {
public:
    QFuture<T> waiter() {
        m_waiters.push_back(startedPromise<T>());
        return m_waiters.back()->future();
    }
    void succeed(const T& value) {
        for (const auto& promise : std::exchange(m_waiters, {})) {
            fulfil(*promise, value);
        }
    }
    void fail(std::exception_ptr error) {
        for (const auto& promise : std::exchange(m_waiters, {})) {
            reject(*promise, error);
        }
    }

private:
    std::vector<std::shared_ptr<QPromise<T>>> m_waiters;
};

} // namespace kolibra
