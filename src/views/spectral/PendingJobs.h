#pragma once

#include <QFuture>
#include <QFutureInterface>
#include <exception>
#include <map>
#include <utility>

namespace kolibra {

/**
 * A worker's table of jobs in flight: job id to the future its result or error completes.
 * It holds QFutureInterface rather than QPromise: Qt 6.4's QPromise re-runs a continuation from
 * its destructor when that continuation took the result (takeResult resets the state), and
 * moving a QPromise leaves the source sharing the state.
 */
template <typename Result> class PendingJobs {
public:
    PendingJobs() = default;
    PendingJobs(const PendingJobs&) = delete;
    PendingJobs& operator=(const PendingJobs&) = delete;

    /** Jobs still pending when the table goes end cancelled, so nothing waits on them forever. */
    ~PendingJobs() {
        for (auto& [id, job] : m_jobs) {
            job.reportCanceled();
            job.reportFinished();
        }
    }

    QFuture<Result> add(int id) {
        QFutureInterface<Result>& job = m_jobs.try_emplace(id).first->second;
        job.reportStarted();
        return job.future();
    }

    /** Completes and removes the job; an id that is not pending is ignored. */
    void resolve(int id, Result&& result) {
        auto found = m_jobs.find(id);
        if (found == m_jobs.end())
            return;
        QFutureInterface<Result> job = std::move(found->second);
        m_jobs.erase(found);
        job.reportAndMoveResult(std::move(result));
        job.reportFinished();
    }

    /** Fails every pending job with the error and empties the table. */
    void failAll(const std::exception_ptr& error) {
        auto jobs = std::exchange(m_jobs, {});
        for (auto& [id, job] : jobs) {
            job.reportException(error);
            job.reportFinished();
        }
    }

    int size() const { return static_cast<int>(m_jobs.size()); }

private:
    std::map<int, QFutureInterface<Result>> m_jobs;
};

} // namespace kolibra
