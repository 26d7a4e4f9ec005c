#pragma once

#include "host/BridgeJson.h"
#include "host/DialogProvider.h"
#include "host/Result.h"
#include "host/WavByteSource.h"

#include <QByteArray>
#include <QStringList>
#include <cstdint>
#include <variant>
#include <vector>

namespace kolibra {

/**
 * How to write a copy of an unfinished recording (a recorder that lost power leaves a "data" size of 0,
 * 0xFFFFFFFF or past the end, and a wrong RIFF size): new header bytes, then ranges of the original.
 * The copy declares the whole frames present, keeps the chunks before the samples and the complete
 * ones after them, and drops the bytes of a last, incomplete frame.
 */
struct WavRepairPlan {
    struct SourceRange {
        std::uint64_t offset = 0;
        std::uint64_t length = 0;
    };
    using Piece = std::variant<QByteArray, SourceRange>;

    std::vector<Piece> pieces;
    /** What was wrong, one sentence each; empty when the file needed nothing. */
    QStringList fixes;
    std::uint64_t sampleCount = 0;
    std::uint64_t outputSize = 0;
};

/**
 * Plans the repaired copy. Fails when there is nothing to keep: no container, or the file ends before
 * its format or its "data" chunk begins.
 */
Result<WavRepairPlan> planWavRepair(WavByteSource& source);

/** What a repair wrote. */
struct RepairedCopy {
    QString path;
    QStringList fixes;
    std::uint64_t sampleCount = 0;
};

Json toJson(const RepairedCopy& copy);
RepairedCopy repairedCopyFromJson(const Json& json);

/**
 * Writes the repaired copy of `input` to `output` through a temporary file renamed at the end; `input` is
 * only read. Refuses an output that is the input, and a file that needs no repair.
 */
Result<RepairedCopy> writeRepairedCopy(const QString& input, const QString& output);

/**
 * The body of repair_wav_file. With `dryRun`, only says what a repair would fix (the path is empty).
 * Otherwise writes the copy beside the original as "name-repaired.wav" (or "-repaired-2"… when taken);
 * when that folder cannot be written, the save dialog asks where ("dialog-cancelled" when closed).
 */
Result<RepairedCopy> repairWavFile(DialogProvider& dialogs, const QString& path, bool dryRun);

} // namespace kolibra
