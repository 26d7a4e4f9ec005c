#pragma once

#include <QString>
#include <cstddef>

namespace kolibra {

/** How far a batch is: the counts of recordings and what this run has done so far. */
struct BatchProgress {
    std::size_t total = 0; ///< recordings of the batch, those done by earlier runs included
    std::size_t done = 0;  ///< finished, failed and earlier ones included
    std::size_t failed = 0;
    std::size_t doneThisRun = 0; ///< finished or failed by this run
    double audioSeconds = 0;     ///< audio analysed by this run
    double elapsedSeconds = 0;   ///< since this run started
};

/**
 * The progress line: "412/1000 recordings, 3 failed, 58.3 audio h/h, 2 min 10 s left". The speed and
 * the time left appear once this run has finished a recording; the time left assumes the remaining
 * recordings take as long as this run's have.
 */
QString progressText(const BatchProgress& progress);

/** A duration to read at a glance: "45 s", "2 min 10 s", "3 h 05 min". */
QString durationText(double seconds);

} // namespace kolibra
