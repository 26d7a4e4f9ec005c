/*
 * Processes many recordings on a thread pool and gathers the outcomes into one survey table, or
 * just counts them when the work has no table to fill. Workers only compute; the calling thread
 * takes their outcomes from a locked queue, so counting, journal writing and progress output need
 * no further locking. The table run saves each finished recording in a ".partial" journal, writes
 * the sorted output at the end and only then removes the journal, so an interrupted run can be
 * resumed. Both kinds of run end in finish, which deals with the errors file and the exit status.
 */
#include "BatchRun.h"

#include "OutputFile.h"
#include "batch/BatchProgress.h"
#include "batch/SurveyTable.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <mutex>
#include <unistd.h>

namespace kolibra::cli {
namespace {

using namespace std::chrono_literals;

QByteArray local(const QString& text) {
    return text.toLocal8Bit();
}

/**
 * The progress line on standard error: redrawn in place on a terminal, otherwise a plain line now and
 * then (a log file or a cluster's output file gets no carriage returns), and always at the end.
 */
class ProgressLine {
public:
    // Keeps the pointer, not a copy, so the command's text must outlive this object.
    explicit ProgressLine(const char* command) : m_command(command), m_terminal(isatty(STDERR_FILENO) == 1) {}

    void show(const BatchProgress& progress, bool last) {
        const qint64 everyMs = m_terminal ? 250 : 10'000;
        // The timer is invalid until the first call, so the first line appears at once; the last
        // one ignores the interval.
        if (!last && m_sinceShown.isValid() && m_sinceShown.elapsed() < everyMs) {
            return;
        }
        m_sinceShown.start();
        const QByteArray text = local(progressText(progress));
        if (m_terminal) {
            // The carriage return goes back to the line's start and the escape sequence erases
            // what a longer earlier text left behind. Only the last line ends with a newline.
            std::fprintf(stderr, "\rkolibra-cli %s: %s\x1b[K%s", m_command, text.constData(),
                         last ? "\n" : "");
        } else {
            std::fprintf(stderr, "kolibra-cli %s: %s\n", m_command, text.constData());
        }
        std::fflush(stderr);
    }

    /** A message of its own line, not mixed into the progress line. */
    void say(const QString& message) {
        std::fprintf(stderr, "%skolibra-cli %s: %s\n", m_terminal ? "\r\x1b[K" : "", m_command,
                     local(message).constData());
        std::fflush(stderr);
    }

private:
    const char* m_command;
    bool m_terminal;
    QElapsedTimer m_sinceShown;
};

struct Failed {
    QString path;
    QString reason;
};

/** What a run did, for its summary. */
struct RunCounts {
    BatchProgress progress;
    qint64 items = 0;
    std::size_t kept = 0; ///< done by an earlier run
    std::vector<Failed> failures;
};

/**
 * Runs `work` over `pending` on `jobs` pool threads and hands each outcome to `finished` on this thread,
 * in the order they end. Only twice as many recordings as jobs are queued at a time, so the outcomes
 * waiting here stay few whatever the batch's size.
 */
RunCounts runPool(const BatchJob& job, const std::vector<RecordingKey>& pending, std::size_t earlier,
                  const RecordingWork& work,
                  const std::function<void(const RecordingKey&, const RecordingOutcome&)>& finished) {
    RunCounts counts;
    counts.kept = earlier;
    // Recordings kept from an earlier run count as done from the start: with 20 kept and 4
    // pending, progress begins at 20 of 24.
    counts.progress.total = earlier + pending.size();
    counts.progress.done = earlier;
    ProgressLine line(job.command);
    QElapsedTimer clock;
    clock.start();

    const int jobs = job.options.jobs > 0 ? job.options.jobs : std::max(1, QThread::idealThreadCount());
    QThreadPool pool;
    pool.setMaxThreadCount(jobs);
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<std::pair<std::size_t, RecordingOutcome>> outcomes;
    std::size_t next = 0;
    const auto submit = [&] {
        // Only the calling thread touches next, so it needs no lock. The task captures index by
        // value because next has moved on by the time it runs.
        const std::size_t index = next++;
        pool.start([&, index] {
            RecordingOutcome outcome;
            // An exception becomes this recording's failure instead of leaving the pool thread. An
            // outcome is still queued, which matters because the loop below waits for one per
            // recording.
            try {
                outcome = work(pending[index]);
            } catch (const std::exception& e) {
                outcome.error = QStringLiteral("internal error: %1").arg(QString::fromLocal8Bit(e.what()));
            }
            const std::lock_guard lock(mutex);
            outcomes.emplace_back(index, std::move(outcome));
            // Notified while the mutex is held: once the calling thread has taken the last
            // outcome, no worker uses the condition variable again and it can be destroyed.
            arrived.notify_one();
        });
    };
    // With 4 jobs and 100 recordings, 8 are queued here and the ninth follows when the first
    // outcome is taken.
    while (next < pending.size() && next < 2 * std::size_t(jobs)) {
        submit();
    }
    // With nothing pending the loop below does not run, so this is also the last progress line.
    line.show(counts.progress, pending.empty());
    for (std::size_t received = 0; received < pending.size();) {
        std::deque<std::pair<std::size_t, RecordingOutcome>> ready;
        {
            std::unique_lock lock(mutex);
            // The time limit lets the progress line be redrawn while long recordings are being
            // worked on; ready may then be empty.
            arrived.wait_for(lock, 250ms, [&] { return !outcomes.empty(); });
            // Takes the whole queue at once, so workers can add outcomes while these are handled
            // without the lock.
            ready.swap(outcomes);
        }
        for (auto& [index, outcome] : ready) {
            ++received;
            // The replacement is queued before this outcome is handled, so the pool need not wait
            // for the journal to be written.
            if (next < pending.size()) {
                submit();
            }
            const RecordingKey& key = pending[index];
            ++counts.progress.done;
            if (!outcome.error.isEmpty()) {
                ++counts.progress.failed;
                ++counts.progress.doneThisRun;
                counts.failures.push_back({key.path, outcome.error});
                line.say(QStringLiteral("%1: %2").arg(key.path, outcome.error));
                // A failed recording is not handed to finished. It gets no journal entry or rows,
                // and so a resumed run tries it again.
                continue;
            }
            // A recording the work skipped counts as kept and adds no audio time, though its items
            // are still added below.
            if (outcome.skipped) {
                ++counts.kept;
            } else {
                ++counts.progress.doneThisRun;
                counts.progress.audioSeconds += outcome.audioSeconds;
            }
            counts.items += outcome.items;
            finished(key, outcome);
        }
        counts.progress.elapsedSeconds = double(clock.nsecsElapsed()) / 1e9;
        line.show(counts.progress, received == pending.size());
    }
    return counts;
}

QByteArray errorsTable(const std::vector<Failed>& failures) {
    QByteArray table = csvRow({QStringLiteral("Path"), QStringLiteral("Error")});
    for (const Failed& failed : failures) {
        table += csvRow({failed.path, failed.reason});
    }
    return table;
}

/**
 * Writes the errors file, or removes the one of an earlier run when nothing failed this time (a resumed
 * run tries its failures again). Answers the exit status and prints the summary.
 */
int finish(const BatchJob& job, const RunCounts& counts, const QString& resultLine) {
    QString errors = job.options.errors;
    // Without --errors the file is named after the output. If there is no output either, failures
    // appear on standard error only.
    if (errors.isEmpty() && !job.output.isEmpty()) {
        errors = errorsFilePath(job.output, job.options.shard);
    }
    if (!errors.isEmpty()) {
        if (!counts.failures.empty()) {
            if (const auto failure = writeOutputFile(errors, errorsTable(counts.failures))) {
                std::fprintf(stderr, "kolibra-cli %s: %s\n", job.command, local(*failure).constData());
                return 1;
            }
        } else if (QFile::exists(errors)) {
            QFile::remove(errors);
        }
    }
    if (!resultLine.isEmpty()) {
        std::printf("%s\n", local(resultLine).constData());
    }
    if (counts.failures.empty()) {
        return 0;
    }
    std::fprintf(stderr, "kolibra-cli %s: %zu of %zu recordings failed%s\n", job.command,
                 counts.failures.size(), counts.progress.total,
                 errors.isEmpty() ? "" : local(QStringLiteral("; see %1").arg(errors)).constData());
    return 1;
}

/** The recordings of this run: the inputs' sorted list, or its slice. */
Result<std::vector<RecordingKey>> recordingsOf(const BatchJob& job) {
    auto all = collectRecordings(job.inputs);
    // An error in collecting the inputs is passed on as it is; only a successful list is sliced.
    if (!all || !job.options.shard) {
        return all;
    }
    return shardOf(*all, *job.options.shard);
}

int fail(const BatchJob& job, const QString& message) {
    std::fprintf(stderr, "kolibra-cli %s: %s\n", job.command, local(message).constData());
    return 1;
}

// "calls.csv: 24 recordings, 221 calls", or after a resumed run "…: 24 recordings, 4 done now (40 calls), 20
// kept".
QString countsLine(const BatchJob& job, std::size_t recordings, const RunCounts& counts) {
    QString line = QStringLiteral("%1: %2 recordings").arg(job.output).arg(recordings);
    const QString items =
        job.items ? QStringLiteral("%1 %2").arg(counts.items).arg(QLatin1String(job.items)) : QString();
    if (counts.kept == 0) {
        return items.isEmpty() ? line : line + QStringLiteral(", ") + items;
    }
    // Both callers include the kept recordings in the count, so this cannot fall below zero: 24
    // recordings with 20 kept leave 4 done now.
    line += QStringLiteral(", %1 done now").arg(recordings - counts.kept);
    if (!items.isEmpty()) {
        line += QStringLiteral(" (%1)").arg(items);
    }
    return line + QStringLiteral(", %1 kept").arg(counts.kept);
}

} // namespace

int runTableBatch(const BatchJob& job, const QByteArray& header, const RecordingWork& work) {
    if (job.options.resume && job.output.isEmpty()) {
        std::fprintf(stderr, "kolibra-cli %s: --resume needs the output file (-o) to resume from\n",
                     job.command);
        return usageStatus;
    }
    auto recordings = recordingsOf(job);
    if (!recordings) {
        return fail(job, recordings.error());
    }
    // With no output file this name is not used: --resume was refused above, and the journal is
    // neither opened nor removed.
    const QString journalPath = job.output + QStringLiteral(".partial");
    QList<TableBlock> earlier;
    // A missing output is no error, since the run to be resumed may have been stopped before it
    // wrote its table.
    if (job.options.resume && QFile::exists(job.output)) {
        QFile file(job.output);
        if (!file.open(QIODevice::ReadOnly)) {
            return fail(job, QStringLiteral("cannot read %1: %2").arg(job.output, file.errorString()));
        }
        auto table = parseSurveyTable(file.readAll());
        if (!table) {
            return fail(job, QStringLiteral("cannot resume from %1: %2").arg(job.output, table.error()));
        }
        // The old rows are put under the new header unchanged, so the columns have to match
        // exactly.
        if (table->header != header) {
            return fail(job, QStringLiteral("cannot resume from %1: it has other columns").arg(job.output));
        }
        earlier = std::move(table->blocks);
    }
    QByteArray journalText;
    if (job.options.resume) {
        QFile journal(journalPath);
        // A journal that cannot be opened, such as one that does not exist, just adds no earlier
        // blocks.
        if (journal.open(QIODevice::ReadOnly)) {
            // Written again without the block a killed run may have cut short, for new blocks to follow.
            for (const TableBlock& block : parseJournal(journal.readAll())) {
                journalText += journalEntry(block);
                earlier.append(block);
            }
        }
    }
    ResumePoint point = resumePoint(*recordings, earlier);
    earlier.clear();
    // Counted now, because point.kept grows as recordings finish.
    const std::size_t kept = std::size_t(point.kept.size());

    QFile journal(journalPath);
    if (!job.output.isEmpty()) {
        // Without --resume the text is empty, which clears the journal a stopped run left behind;
        // the new entries are then appended.
        if (const auto failure = writeOutputFile(journalPath, journalText)) {
            return fail(job, *failure);
        }
        if (!journal.open(QIODevice::WriteOnly | QIODevice::Append)) {
            return fail(job, cannotWrite(journalPath, journal.errorString()));
        }
    }
    QString journalFailure;
    const RunCounts counts = runPool(
        job, point.pending, kept, work, [&](const RecordingKey& key, const RecordingOutcome& outcome) {
            TableBlock block{key, outcome.rows};
            // After the first failed write no more entries are added, so the journal does not
            // continue past a gap.
            if (journal.isOpen() && journalFailure.isEmpty()) {
                const QByteArray entry = journalEntry(block);
                // Flushed after each recording, so finished work has left the program's own
                // buffers if the process is killed.
                if (journal.write(entry) != entry.size() || !journal.flush()) {
                    journalFailure = cannotWrite(journalPath, journal.errorString());
                }
            }
            point.kept.append(std::move(block));
        });
    journal.close();
    // A journal failure ends the run with an error before the output is replaced; the recordings
    // already under way have been completed by then.
    if (!journalFailure.isEmpty()) {
        return fail(job, journalFailure);
    }
    // Counted before the blocks are moved into the table.
    const std::size_t written = std::size_t(point.kept.size());
    const QByteArray table = assembleSurveyTable(header, std::move(point.kept));
    if (job.output.isEmpty()) {
        std::fwrite(table.constData(), 1, std::size_t(table.size()), stdout);
        std::fflush(stdout);
        // Standard output carries the table itself, so the summary line is left out to keep it
        // from following the rows.
        return finish(job, counts, {});
    }
    if (const auto failure = writeOutputFile(job.output, table)) {
        return fail(job, *failure);
    }
    // Removed only once the output is written; if that fails, the journal still holds the finished
    // recordings for --resume.
    QFile::remove(journalPath);
    return finish(job, counts, countsLine(job, written, counts));
}

int runFileBatch(const BatchJob& job, const RecordingWork& work) {
    const auto recordings = recordingsOf(job);
    if (!recordings) {
        return fail(job, recordings.error());
    }
    std::size_t written = 0;
    // There is no journal or earlier table here, so the earlier count is 0 and kept recordings are
    // those the work reports as skipped. The callback also runs for these, which puts them in the
    // written count; failures are left out.
    const RunCounts counts =
        runPool(job, *recordings, 0, work, [&](const RecordingKey&, const RecordingOutcome&) { ++written; });
    return finish(job, counts, countsLine(job, written, counts));
}

} // namespace kolibra::cli
