/*
 * Turns the steps of an atomic file write into optional failure texts, where an empty optional
 * means success. The steps word their failures through cannotWrite, so the path and the reason
 * read alike. Callers with several blocks open the writer, write the blocks and then commit, in
 * that order; writeOutputFile runs the same sequence for one buffer.
 */
#include "OutputFile.h"

#include "host/AtomicFileWriter.h"
#include "host/KeptFileContent.h"

namespace kolibra::cli {

std::optional<QString> outputReplacesInput(const QString& input, const QString& output) {
    if (!isSameFile(input, output)) {
        return std::nullopt;
    }
    return QStringLiteral("%1 is the input file; write the result under another name").arg(output);
}

QString cannotWrite(const QString& path, const QString& reason) {
    return QStringLiteral("cannot write %1: %2").arg(path, reason);
}

std::optional<QString> openOutputFile(AtomicFileWriter& writer) {
    if (auto opened = writer.open(); !opened.ok()) {
        return cannotWrite(writer.path(), opened.error());
    }
    return std::nullopt;
}

std::optional<QString> writeOutputBlock(AtomicFileWriter& writer, const QByteArray& bytes) {
    // The size is passed explicitly, so zero bytes inside binary data are written like the rest.
    if (auto written = writer.write(std::span(bytes.constData(), std::size_t(bytes.size()))); !written.ok()) {
        return cannotWrite(writer.path(), written.error());
    }
    return std::nullopt;
}

std::optional<QString> commitOutputFile(AtomicFileWriter& writer) {
    if (auto committed = writer.commit(); !committed.ok()) {
        return cannotWrite(writer.path(), committed.error());
    }
    return std::nullopt;
}

std::optional<QString> writeOutputFile(const QString& path, const QByteArray& bytes) {
    // The writer lives only for this call. An early return below skips the commit, the step that
    // puts the new content in place of the target.
    AtomicFileWriter writer(path);
    if (auto failure = openOutputFile(writer)) {
        return failure;
    }
    if (auto failure = writeOutputBlock(writer, bytes)) {
        return failure;
    }
    return commitOutputFile(writer);
}

} // namespace kolibra::cli
