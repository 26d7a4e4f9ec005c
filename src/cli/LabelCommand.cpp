/*
 * Copies labels from one column of a CSV table into the GUANO chunk of the WAV recordings its rows
 * name. runLabel reads the options, imports the table through TableModel, resolves the column with
 * findColumn and matches rows to files under a directory. It then makes two passes: the first
 * builds a Planned entry for each labelled row, the second replaces the chunks. Problems with the
 * arguments return usageStatus with the usage text, other failures return 1.
 */
#include "OptionWalk.h"
#include "Subcommands.h"
#include "host/FileCommands.h"
#include "host/PathRules.h"
#include "host/WavChunkWriting.h"
#include "host/WavChunks.h"
#include "host/WavFileFinder.h"
#include "review/LabelWriter.h"
#include "shell/Translator.h"
#include "table/FileMatching.h"
#include "table/TableModel.h"

#include <QFile>
#include <cstdio>
#include <vector>

namespace kolibra::cli {
namespace {

const char* const kUsage =
    "usage: kolibra-cli label TABLE.csv --column NAME [--directory DIR] [--separator ';'|','|tab|'|']\n"
    "  Writes each row's text of column NAME (a header or a 1-based index) into the GUANO field\n"
    "  'Species Manual ID' of the recording the row names, found under DIR (the table's folder by\n"
    "  default) as the analysis table finds them. Only the metadata changes: the samples stay byte for\n"
    "  byte, each file is replaced atomically, and a recording without GUANO gets a minimal block.\n"
    "  Rows with an empty label are left alone. Every recording is checked before the first is written.\n";

int fail(const QString& message) {
    std::fprintf(stderr, "kolibra-cli label: %s\n", message.toLocal8Bit().constData());
    return 1;
}

int usageError(const QString& problem) {
    std::fprintf(stderr, "kolibra-cli label: %s\n%s", problem.toLocal8Bit().constData(), kUsage);
    return usageStatus;
}

// A header that equals the name wins over a position. With headers "2", "A", "B", the name "2"
// gives index 0 through the header, while "3" matches no header and gives index 2 as a position.
// "0" or a number past the last header gives none.
std::optional<int> findColumn(const QStringList& headers, const QString& name) {
    if (const qsizetype byHeader = headers.indexOf(name); byHeader >= 0) {
        return int(byHeader);
    }
    bool isNumber = false;
    const int position = name.toInt(&isNumber);
    // toInt accepts a leading plus sign, so "+3" has to be refused separately.
    if (isNumber && position >= 1 && position <= headers.size() && !name.startsWith(u'+')) {
        return position - 1;
    }
    return std::nullopt;
}

// Carries a finished GUANO block from the checking pass to the writing pass, which then needs
// neither the table nor the old chunks.
struct Planned {
    QString path;
    QByteArray guano;
};

} // namespace

int runLabel(Arguments arguments) {
    QString input;
    QString column;
    QString directory;
    CsvImportOptions import;
    const auto take = [&](std::string_view name, const char* value) -> std::optional<QString> {
        if (name == "--column") {
            column = QString::fromLocal8Bit(value);
        } else if (name == "--directory") {
            directory = QFile::decodeName(value);
        } else if (name == "--separator") {
            const std::string_view separator = value;
            if (separator == "tab") {
                import.separator = u'\t';
            } else if (separator == ";" || separator == "," || separator == "|") {
                import.separator = QChar(separator.front());
            } else {
                return invalidValue(name, value);
            }
        } else {
            return unknownOption(name);
        }
        return std::nullopt;
    };
    if (auto problem = walkOptions(arguments, input, {}, take)) {
        return usageError(*problem);
    }
    if (input.isEmpty() || column.isEmpty()) {
        return usageError(QStringLiteral("TABLE.csv and --column NAME are required"));
    }
    Result<CsvFile> file = readCsvFile(input);
    if (!file.ok()) {
        return fail(file.error());
    }
    TableModel model;
    model.setPendingImport(std::move(file).value());
    // The options must be set before applyImport, which parses the pending file with them. Without
    // --separator the default of CsvImportOptions stands.
    model.setImportOptions(import);
    model.applyImport();
    // The outcome of the import is read from the model: unless the document now carries the
    // input's path, the table was not taken over, and the status key supplies the reason.
    if (model.document().path != input) {
        return fail(QStringLiteral("%1: %2").arg(input, translate(Language::En, model.statusKey())));
    }
    const std::optional<int> labelColumn = findColumn(model.document().headers, column);
    if (!labelColumn) {
        return usageError(QStringLiteral("--column %1: no such column").arg(column));
    }
    if (directory.isEmpty()) {
        // A table path without a parent falls back to the current directory.
        directory = path::parent(input).value_or(QStringLiteral("."));
    }
    const TableRows& rows = model.document().rows;
    const Result<QList<WavMatch>> matches = scanWavMatchesInDirectory(directory, candidateNames(rows));
    if (!matches.ok()) {
        return fail(matches.error());
    }
    const MatchingState found = matchingResult(rows, matches.value());
    // Every recording is read and its block made before any is written: a table that names a missing
    // or unreadable file writes nothing.
    std::vector<Planned> plan;
    for (qsizetype row = 0; row < rows.size(); ++row) {
        const QString label = cellText(rows[row], *labelColumn).trimmed().toString();
        // A cell of nothing but spaces is empty after trimming. The row is skipped before its
        // recording is looked up, so an unlabelled row may name a file that does not exist.
        if (label.isEmpty()) {
            continue;
        }
        const FileEntry* recording = rowMatch(found, rows[row]);
        if (!recording) {
            return fail(
                QStringLiteral("row %1 names no recording found under %2").arg(row + 1).arg(directory));
        }
        const Result<WavChunkList> chunks = readWavChunks(recording->path);
        if (!chunks.ok()) {
            return fail(path::textNamingPath(recording->path, chunks.error()));
        }
        Result<QByteArray> guano = labelledGuano(chunks.value(), label);
        if (!guano.ok()) {
            return fail(path::textNamingPath(recording->path, guano.error()));
        }
        plan.push_back({recording->path, std::move(guano).value()});
    }
    // A failure here stops the loop, but recordings already replaced keep their new label. The
    // paths printed so far tell which ones those are.
    for (const Planned& planned : plan) {
        const Result<std::monostate> written =
            replaceWavChunk(planned.path, QByteArrayLiteral("guan"), planned.guano);
        if (!written.ok()) {
            return fail(path::textNamingPath(planned.path, written.error()));
        }
        std::printf("%s\n", planned.path.toLocal8Bit().constData());
    }
    // The count goes to stderr so that stdout holds only the paths.
    std::fprintf(stderr, "kolibra-cli label: %zu recordings labelled\n", plan.size());
    return 0;
}

} // namespace kolibra::cli
