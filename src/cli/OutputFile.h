#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace kolibra {
class AtomicFileWriter;
}

namespace kolibra::cli {

/**
 * Why a command must not write its result to `output`: it names the input file itself, by any path or
 * link (writing there would replace the recording the command reads). Nothing when it does not.
 */
std::optional<QString> outputReplacesInput(const QString& input, const QString& output);

/** The text of a write that failed: the path and the system's reason ("No space left on device"). */
QString cannotWrite(const QString& path, const QString& reason);

/**
 * Writes `bytes` to `path` through a temporary file in its folder that is renamed over it at the end,
 * so that a failure (a full disk) leaves the previous file, or none, and no temporary file behind.
 * Answers the failure's text, naming the path and the reason.
 */
std::optional<QString> writeOutputFile(const QString& path, const QByteArray& bytes);

/** Opens `writer` as writeOutputFile does, for results written a block at a time. */
std::optional<QString> openOutputFile(AtomicFileWriter& writer);

/** Writes one block to an open output; on failure the output is discarded. */
std::optional<QString> writeOutputBlock(AtomicFileWriter& writer, const QByteArray& bytes);

/** Puts the written output in place of the target. */
std::optional<QString> commitOutputFile(AtomicFileWriter& writer);

} // namespace kolibra::cli
