/*
 * Joins several survey tables into one and sends it to stdout or to a file. runMerge collects the
 * inputs and the optional output path, loads every table into memory and leaves the joining and
 * its checks to mergeSurveyTables. Output starts only after the merge has succeeded, so an
 * unreadable or refused table produces none.
 */
#include "OptionWalk.h"
#include "OutputFile.h"
#include "Subcommands.h"
#include "batch/SurveyTable.h"
#include "host/FileExtension.h"

#include <QFile>
#include <cstdio>

namespace kolibra::cli {
namespace {

const char* const kUsage =
    "usage: kolibra-cli merge TABLE.csv... [-o ALL.csv]\n"
    "  Joins the survey tables of several runs of calls or info (shards, or one run per file) into\n"
    "  one: one header, every recording's rows in path order. A recording may be in one table only.\n";

int usage(const QString& problem) {
    std::fprintf(stderr, "kolibra-cli merge: %s\n%s", problem.toLocal8Bit().constData(), kUsage);
    return usageStatus;
}

int fail(const QString& message) {
    std::fprintf(stderr, "kolibra-cli merge: %s\n", message.toLocal8Bit().constData());
    return 1;
}

} // namespace

int runMerge(Arguments arguments) {
    QStringList inputs;
    QString output;
    const auto take = [&](std::string_view name, const char* value) -> std::optional<QString> {
        if (name != "-o" && name != "--output") {
            return unknownOption(name);
        }
        output = QFile::decodeName(value);
        return std::nullopt;
    };
    // The QStringList overload gathers each argument without a leading "-" as an input, so the
    // handler only has to know the output option.
    if (const auto wrong = walkOptions(arguments, inputs, {}, take)) {
        return usage(*wrong);
    }
    if (inputs.isEmpty()) {
        return usage(QStringLiteral("at least one table is required"));
    }
    // Checked before any table is read. An empty output means stdout and has no extension to
    // check.
    if (!output.isEmpty() && !hasExtension(output, u"csv") && !hasExtension(output, u"txt")) {
        return usage(QStringLiteral("the output must end in .csv or .txt"));
    }
    QList<NamedTable> tables;
    for (const QString& input : inputs) {
        QFile file(input);
        if (!file.open(QIODevice::ReadOnly)) {
            return fail(QStringLiteral("cannot read %1: %2").arg(input, file.errorString()));
        }
        // The path travels with the bytes as the table's name.
        tables.append({input, file.readAll()});
    }
    const auto merged = mergeSurveyTables(tables);
    if (!merged) {
        return fail(merged.error());
    }
    // The merged bytes are held separately, so the inputs' memory can be released before writing.
    tables.clear();
    if (output.isEmpty()) {
        std::fwrite(merged->constData(), 1, std::size_t(merged->size()), stdout);
        // Flushing here, not at exit, lets an error in writing out the buffered bytes reach the
        // exit status.
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (const auto failure = writeOutputFile(output, *merged)) {
        return fail(*failure);
    }
    // Printed only when the table went to a file; on stdout this line would end up inside the CSV.
    std::printf("%s: %lld %s merged\n", output.toLocal8Bit().constData(),
                static_cast<long long>(inputs.size()), inputs.size() == 1 ? "table" : "tables");
    return 0;
}

} // namespace kolibra::cli
