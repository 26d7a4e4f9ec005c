/*
 * Runs a detection in the background as a two-stage pipeline, reading one piece while a worker job
 * searches the one before. Each settled read or search clears its flag and calls pump(), which
 * starts whatever has become possible, until the range is used up and a last job finishes the
 * detector. The flags allow one read and one worker job at a time, which keeps the pieces in file
 * order. Once ended is set, late answers are ignored, so a run reports at most one ending.
 */
#include "calls/CallDetectionRun.h"

#include "audio/FutureSupport.h"
#include "calls/CallDetector.h"

#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <optional>

namespace kolibra {

namespace {
// Pieces of about a second at 250 kHz; one is searched while the next is read, and no more are held.
constexpr qint64 pieceSamples = 1 << 18;
} // namespace

/** What the run shares with its worker jobs, which may outlive it. */
struct CallDetectionRun::State {
    CancelToken cancel = std::make_shared<CancelFlag>();
    /** Made and used only by the worker jobs, which run one after the other. */
    std::unique_ptr<CallDetector> detector;
    // File position of the next read; it moves on when a piece is asked for, not when it arrives.
    qint64 next = 0;
    qint64 searched = 0;
    bool reading = false;
    bool searching = false;
    bool finishing = false;
    // True until start(), so a run that was not started does not count as running.
    bool ended = true;
    // The piece read but not yet taken by a search; while it is set, no further read starts.
    std::optional<SampleArray> waiting;
};

CallDetectionRun::CallDetectionRun(CallDetectionJob job, QObject* parent)
    : QObject(parent), m_job(std::move(job)), m_state(std::make_shared<State>()) {}

CallDetectionRun::~CallDetectionRun() {
    // A job still at work holds its own reference to the state, so it can see the flag and stop
    // after this object is gone.
    m_state->cancel->cancel();
}

void CallDetectionRun::start() {
    // Cleared before the checks, because fail() does nothing on a run that has ended.
    m_state->ended = false;
    m_state->next = m_job.input.firstSample;
    std::optional<QString> problem = parameterProblem(m_job.parameters);
    if (!problem && !(m_job.input.sampleRate > 0)) {
        problem = QStringLiteral("the sample rate must be above 0");
    }
    if (problem) {
        // Answered through the event loop, like every other ending.
        QTimer::singleShot(0, this, [this, reason = *problem] { fail(reason); });
        return;
    }
    pump();
}

void CallDetectionRun::cancel() {
    m_state->cancel->cancel();
    // Ends the run without a signal: neither finished nor failed follows.
    m_state->ended = true;
}

bool CallDetectionRun::isRunning() const {
    return !m_state->ended;
}

void CallDetectionRun::pump() {
    State& s = *m_state;
    if (s.ended) {
        return;
    }
    // The worker jobs capture this copy instead of the run, which may be destroyed while they
    // work.
    const std::shared_ptr<State> state = m_state;
    const qint64 end = m_job.input.firstSample + std::max<qint64>(0, m_job.input.sampleCount);
    // Tried before the read: taking the waiting piece frees its place, so the next read can start
    // in the same call. With 300000 samples, piece one (262144) is searched while piece two
    // (37856) is read.
    if (!s.searching && s.waiting) {
        s.searching = true;
        SampleArray piece = std::move(*s.waiting);
        // A moved-from optional still holds a value, so it has to be emptied explicitly.
        s.waiting.reset();
        const qint64 count = piece.size();
        auto work = [state, piece, input = m_job.input, parameters = m_job.parameters] {
            if (!state->detector) {
                state->detector = std::make_unique<CallDetector>(input, parameters);
            }
            return state->detector->push(piece.span(), state->cancel.get());
        };
        whenSettled(
            QtConcurrent::run(std::move(work)), this,
            [this, count](bool searched) {
                m_state->searching = false;
                // A search that was stopped reports nothing here: cancel() and fail() trip the
                // token and set ended themselves.
                if (!searched || m_state->ended) {
                    return;
                }
                m_state->searched += count;
                emit progressed(double(m_state->searched) /
                                double(std::max<qint64>(1, m_job.input.sampleCount)));
                pump();
            },
            [this](const std::exception_ptr&) { fail(QStringLiteral("the call detection failed")); });
    }
    if (!s.reading && !s.waiting && s.next < end) {
        const qint64 count = std::min(pieceSamples, end - s.next);
        const qint64 start = s.next;
        s.next += count;
        s.reading = true;
        QFuture<RangeResult> answer;
        // The reader can fail in two ways: by throwing right here, or later through the future it
        // returned.
        try {
            answer = m_job.read(start, count);
        } catch (const std::exception& error) {
            fail(QString::fromUtf8(error.what()));
            return;
        } catch (...) {
            fail(QStringLiteral("the sequence could not be read"));
            return;
        }
        whenSettled(
            answer, this, [this, count](RangeResult piece) { received(std::move(piece), count); },
            [this](const std::exception_ptr& error) {
                try {
                    std::rethrow_exception(error);
                } catch (const std::exception& e) {
                    fail(QString::fromUtf8(e.what()));
                } catch (...) {
                    fail(QStringLiteral("the sequence could not be read"));
                }
            });
    }
    // Reached once the last piece has been searched, or at once for an empty range, which is why
    // the job may have to make the detector itself. The finishing flag keeps a second finish()
    // from being started.
    if (!s.searching && !s.reading && !s.waiting && s.next >= end && !s.finishing) {
        s.finishing = true;
        auto work = [state, input = m_job.input, parameters = m_job.parameters] {
            if (!state->detector) {
                state->detector = std::make_unique<CallDetector>(input, parameters);
            }
            return state->detector->finish();
        };
        whenSettled(
            QtConcurrent::run(std::move(work)), this,
            [this](const CallDetectionResult& result) {
                if (!m_state->ended) {
                    // Set before the signal, so that a slot asking isRunning() already gets false.
                    m_state->ended = true;
                    emit finished(result);
                }
            },
            [this](const std::exception_ptr&) { fail(QStringLiteral("the call detection failed")); });
    }
}

void CallDetectionRun::received(RangeResult piece, qint64 expected) {
    State& s = *m_state;
    s.reading = false;
    if (s.ended) {
        return;
    }
    // A negative channel turns into a huge index here and is refused by the same test.
    const auto channel = std::size_t(m_job.parameters.channel);
    if (channel >= piece.channels.size()) {
        fail(QStringLiteral("the sequence has no channel %1").arg(m_job.parameters.channel));
        return;
    }
    // A short answer ends the sequence there.
    if (piece.sampleCount < expected) {
        // Moving next to the end of the range stops further reads; the samples that did arrive are
        // still searched.
        s.next = m_job.input.firstSample + m_job.input.sampleCount;
    }
    // An empty piece is not stored, so pump() goes straight on to the next read or the finish.
    if (!piece.channels[channel].isEmpty()) {
        s.waiting = piece.channels[channel];
    }
    pump();
}

void CallDetectionRun::fail(const QString& reason) {
    // The first ending wins: a failure that arrives after a cancel or another failure is dropped.
    if (m_state->ended) {
        return;
    }
    m_state->ended = true;
    // Stops a search still at work, whose result would be ignored anyway.
    m_state->cancel->cancel();
    emit failed(reason);
}

} // namespace kolibra
