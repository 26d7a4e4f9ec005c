#pragma once

#include "Subcommands.h"
#include "batch/RecordingList.h"
#include "host/Result.h"

#include <QByteArray>
#include <QStringList>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace kolibra::cli {

/** The options every batch command takes besides its own. */
struct BatchOptions {
    bool batch = false; ///< the survey table even for one file
    int jobs = 0;       ///< 0: one per core
    bool resume = false;
    std::optional<Shard> shard;
    QString errors; ///< the errors file; empty: named after the output
};

/** Whether `name` is one of the batch options (--batch, --jobs, --resume, --shard, --errors). */
bool isBatchOption(std::string_view name);

/** Takes a batch option (`value` is null for the flags --batch and --resume); the problem text if wrong. */
std::optional<QString> takeBatchOption(std::string_view name, const char* value, BatchOptions& options);

/** Whether the inputs make a batch: several of them, a folder, or any batch option given. */
bool isBatch(const QStringList& inputs, const BatchOptions& options);

/** The batch options' usage lines, for the commands' help. */
extern const char* const batchUsage;

/** The recordings of the inputs: files as named, folders walked (every .wav in any letter case). */
Result<std::vector<RecordingKey>> collectRecordings(const QStringList& inputs);

/** What one recording gave. */
struct RecordingOutcome {
    QByteArray rows;         ///< survey table rows
    double audioSeconds = 0; ///< the recording's length, for the speed
    qint64 items = 0;        ///< calls found, pictures written
    bool skipped = false;    ///< already done by an earlier run
    QString error;           ///< why it failed; empty when it did not
};

/** The work of one recording; runs on a pool thread, one recording at a time per thread. */
using RecordingWork = std::function<RecordingOutcome(const RecordingKey&)>;

/** A batch to run: the command's name for messages, its inputs and where its result goes. */
struct BatchJob {
    const char* command; ///< "calls"
    const char* items;   ///< what the summary counts: "calls", "pictures", or null
    QStringList inputs;
    QString output; ///< the table, or the pictures' folder; empty: the table on standard output
    BatchOptions options;
};

/**
 * Runs a batch whose result is one survey table under `header`: rows in path order whatever the number
 * of jobs, written when the run ends; meanwhile each finished recording is appended to OUTPUT.partial,
 * which --resume reads, with OUTPUT, so that a killed run loses only the recordings in flight. Failures
 * go to the errors file and the run goes on. Answers the exit status: non-zero when any recording failed.
 */
int runTableBatch(const BatchJob& job, const QByteArray& header, const RecordingWork& work);

/** Runs a batch whose `work` writes one file per recording itself (and skips those done when resuming). */
int runFileBatch(const BatchJob& job, const RecordingWork& work);

} // namespace kolibra::cli
