/*
 * Reads the batch options of the command line and turns the given files and folders into one
 * sorted list of recordings. Each recording is identified by path, size and modification time, the
 * key by which a resumed run recognises finished work.
 */
#include "BatchRun.h"
#include "NumberArguments.h"
#include "OptionWalk.h"
#include "host/FileExtension.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace kolibra::cli {

const char* const batchUsage =
    "  Several files or folders (every .wav below them, in any letter case) make one survey table:\n"
    "  the path, size and modification time of each recording first, rows in path order;\n"
    "  --batch makes it for one file too. --jobs N: recordings at a time (one per core);\n"
    "  --resume: keep the recordings already in the output (same path, size and time);\n"
    "  --shard K/N: only the K-th (from 0) of N slices of the sorted list, for N machines;\n"
    "  --errors FILE: where failures go (OUTPUT.errors.csv); a failure does not stop the run\n"
    "  but makes the exit status 1.\n";

bool isBatchOption(std::string_view name) {
    return name == "--batch" || name == "--jobs" || name == "--resume" || name == "--shard" ||
           name == "--errors";
}

bool isBatch(const QStringList& inputs, const BatchOptions& options) {
    // A single folder is a batch even if it holds one recording or none.
    return options.batch || inputs.size() > 1 || (inputs.size() == 1 && QFileInfo(inputs.front()).isDir());
}

std::optional<QString> takeBatchOption(std::string_view name, const char* value, BatchOptions& options) {
    // Any batch option implies --batch: "--jobs 4" with one file also makes a survey table.
    options.batch = true;
    if (name == "--resume") {
        options.resume = true;
    } else if (name == "--jobs") {
        const auto jobs = parseWhole(value, 1, 1024);
        if (!jobs) {
            return invalidValue(name, value);
        }
        options.jobs = *jobs;
    } else if (name == "--shard") {
        options.shard = parseShard(QString::fromLocal8Bit(value));
        if (!options.shard) {
            return invalidValue(name, value);
        }
    } else if (name == "--errors") {
        options.errors = QFile::decodeName(value);
    }
    return std::nullopt;
}

namespace {

// The path is tidied but not made absolute: "./rec//a.wav" becomes "rec/a.wav". A resumed run
// should therefore name its inputs relative to the same place.
RecordingKey keyOf(const QString& path, const QFileInfo& info) {
    return {QDir::cleanPath(path), info.size(), modifiedText(info.lastModified().toMSecsSinceEpoch())};
}

} // namespace

Result<std::vector<RecordingKey>> collectRecordings(const QStringList& inputs) {
    std::vector<RecordingKey> found;
    for (const QString& input : inputs) {
        const QFileInfo info(input);
        if (!info.exists()) {
            // One missing input fails the whole collection before any recording is processed.
            return Failure{QStringLiteral("%1: no such file or folder").arg(input)};
        }
        // A file named directly is taken whatever its extension; the .wav test applies only inside
        // folders.
        if (!info.isDir()) {
            found.push_back(keyOf(input, info));
            continue;
        }
        // Hidden files are left out: the "._name.wav" companions that macOS leaves on memory cards are
        // not recordings. Links to folders are not followed, so that a link cycle cannot trap the walk.
        QDirIterator walk(input, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (walk.hasNext()) {
            const QString path = walk.next();
            if (hasExtension(path, u"wav")) {
                found.push_back(keyOf(path, walk.fileInfo()));
            }
        }
    }
    // The folder walk promises no order. Sorting gives machines that see the same files the same
    // list, which the slices of --shard rely on.
    sortByPath(found);
    return found;
}

} // namespace kolibra::cli
