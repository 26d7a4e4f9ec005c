/*
 * Imports one CSV file into a table model, sorts and filters it there, saves it if asked and
 * prints the displayed rows. Parsing only collects the sort and filter texts; they are matched
 * against the headers after the import, because the headers are unknown before it. Control goes
 * from runTable through parseOptions to runTableOn, which applies the sorts, then the filters,
 * then saves, then prints. Messages go to standard error, so standard output carries only the CSV
 * or the requested help. The exit status is 2 for a wrong call, 1 for a failed step and 0
 * otherwise.
 */
#include "Subcommands.h"
#include "host/FileCommands.h"
#include "host/SaveCommands.h"
#include "host/ScriptedDialogProvider.h"
#include "host/TextEncoding.h"
#include "shell/Translator.h"
#include "table/CsvTable.h"
#include "table/TableModel.h"
#include "table/TableSaveContent.h"

#include <QFile>
#include <cstdio>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

namespace kolibra::cli {
namespace {

const char* const kUsage =
    "usage: kolibra-cli table IN.csv [--separator ';'|','|tab|'|'] [--quote double|single] [--no-header]\n"
    "         [--sort COLUMN:asc|desc]... [--filter COLUMN=VALUE]... [-o OUT.csv]\n"
    "  Reads IN.csv as the analysis table imports it and prints the headers and the displayed rows\n"
    "  (after filters and sorts) as CSV in UTF-8 on standard output. COLUMN is a header text or a\n"
    "  1-based column index. Several --sort options sort by several columns, the first one first;\n"
    "  several --filter values of one column are all allowed. With -o the whole table is written as\n"
    "  the table window saves it: stored order, every row, the separator read with, the file's encoding.\n";

// Sorts and filters keep the order of the command line, which is the order they are applied in. An
// empty input or output means that none was given.
struct Options {
    QString input;
    QString output;
    CsvImportOptions import;
    std::vector<QString> sorts;
    std::vector<QString> filters;
    bool help = false;
};

std::optional<QChar> separatorNamed(std::string_view name) {
    if (name == ";" || name == "," || name == "|") {
        return QChar(name.front());
    }
    if (name == "tab" || name == "\t") {
        return QChar(u'\t');
    }
    return std::nullopt;
}

// The options, or a message saying which one is wrong.
std::optional<Options> parseOptions(Arguments arguments, QString& problem) {
    Options options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view name = arguments[i];
        if (name == "--help" || name == "-h") {
            options.help = true;
            return options;
        }
        if (name == "--no-header") {
            options.import.firstRowHeader = false;
            continue;
        }
        if (!name.starts_with('-')) {
            // Empty stands for no input seen yet, so an empty argument does not count as a file
            // and the check after the loop still asks for one.
            if (!options.input.isEmpty()) {
                problem = QStringLiteral("more than one input file");
                return std::nullopt;
            }
            options.input = QFile::decodeName(arguments[i]);
            continue;
        }
        // Every option from here on takes a value, so even an unknown one in last place is
        // reported as needing a value.
        if (i + 1 >= arguments.size()) {
            problem = QStringLiteral("%1 needs a value").arg(QLatin1String(arguments[i]));
            return std::nullopt;
        }
        // The value is taken whatever it looks like, so a leading minus does not make it an
        // option. From here i points at the value, which is why the unknown-option message reads i
        // - 1.
        const char* value = arguments[++i];
        if (name == "-o" || name == "--output") {
            options.output = QFile::decodeName(value);
        } else if (name == "--separator") {
            const std::optional<QChar> separator = separatorNamed(value);
            if (!separator) {
                problem = QStringLiteral("invalid value for --separator");
                return std::nullopt;
            }
            options.import.separator = *separator;
        } else if (name == "--quote") {
            const std::string_view quote = value;
            if (quote != "double" && quote != "single") {
                problem = QStringLiteral("invalid value for --quote");
                return std::nullopt;
            }
            options.import.quote = quote == "double" ? QChar(u'"') : QChar(u'\'');
        } else if (name == "--sort") {
            options.sorts.push_back(QString::fromLocal8Bit(value));
        } else if (name == "--filter") {
            options.filters.push_back(QString::fromLocal8Bit(value));
        } else {
            problem = QStringLiteral("unknown option %1").arg(QLatin1String(arguments[i - 1]));
            return std::nullopt;
        }
    }
    if (options.input.isEmpty()) {
        problem = QStringLiteral("IN.csv is required");
        return std::nullopt;
    }
    return options;
}

// A header text names its column first; otherwise a number from 1 names a column by position.
std::optional<int> findColumn(const QStringList& headers, const QString& name) {
    // With the headers 2, Time and Peak, the name 2 gives index 0 by its text, while 3 gives index
    // 2 by position. If a header occurs twice, its text gives the first column and the other needs
    // its number.
    const qsizetype byHeader = headers.indexOf(name);
    if (byHeader >= 0) {
        return int(byHeader);
    }
    bool isNumber = false;
    const int position = name.toInt(&isNumber);
    // toInt reads +2 as 2, so the sign is refused separately; 0 and numbers past the last column
    // name nothing.
    if (isNumber && position >= 1 && position <= headers.size() && !name.startsWith(u'+')) {
        return position - 1;
    }
    return std::nullopt;
}

int fail(const QString& message) {
    std::fprintf(stderr, "kolibra-cli table: %s\n", message.toLocal8Bit().constData());
    return 1;
}

// Stops at the first bad sort. Those before it have already changed the model, so the caller must
// give up on false.
bool applySorts(TableModel& model, const std::vector<QString>& sorts, QString& problem) {
    for (const QString& sort : sorts) {
        // The last colon splits, so a header may hold colons itself: Time:s:desc gives the column
        // Time:s and the direction desc. Without a colon the direction is empty and is refused
        // below.
        const qsizetype colon = sort.lastIndexOf(u':');
        const QString direction = colon < 0 ? QString() : sort.mid(colon + 1);
        if (direction != u"asc" && direction != u"desc") {
            problem = QStringLiteral("--sort %1: expected COLUMN:asc or COLUMN:desc").arg(sort);
            return false;
        }
        const std::optional<int> column = findColumn(model.document().headers, sort.left(colon));
        if (!column) {
            problem = QStringLiteral("--sort %1: no such column").arg(sort);
            return false;
        }
        model.sortColumn(*column, direction == u"asc" ? SortDirection::Asc : SortDirection::Desc);
    }
    return true;
}

// Each value is ticked in its column's list; the first one of a column unticks the others first.
bool applyFilters(TableModel& model, const std::vector<QString>& filters, QString& problem) {
    for (const QString& filter : filters) {
        // A header may itself hold "=": the first split whose left part names a column wins.
        std::optional<int> column;
        qsizetype equals = -1;
        // For a=b=c the left parts tried are a, then a=b. Searching from one past the last hit
        // moves on to the next sign, and the initial -1 makes the first search begin at 0.
        while ((equals = filter.indexOf(u'=', equals + 1)) >= 0) {
            column = findColumn(model.document().headers, filter.left(equals));
            if (column) {
                break;
            }
        }
        if (!column) {
            problem =
                QStringLiteral("--filter %1: expected COLUMN=VALUE with an existing column").arg(filter);
            return false;
        }
        // Only a column without a filter entry has its values hidden. Doing this again for a
        // second value of the same column would untick the value before it.
        if (!model.view().filters.contains(*column)) {
            model.hideAllColumnValues(*column);
        }
        // Everything after the chosen equals sign is the value, so it may hold further equals
        // signs or be empty.
        model.setColumnFilter(*column, filter.mid(equals + 1), true);
    }
    return true;
}

// The displayed order holds indexes into the stored rows; the rows are copied in that order, and
// the document itself stays as it is.
QString displayedCsv(TableModel& model) {
    TableRows shown;
    for (const int row : model.displayedRowOrder()) {
        shown.append(model.document().rows[row]);
    }
    return serializeCsvTable(model.document().headers, shown, model.document().separator);
}

// Reads, sorts, filters and writes; each step fails with its message, and nothing is written on failure.
int runTableOn(const Options& options) {
    Result<CsvFile> file = readCsvFile(options.input);
    if (!file.ok()) {
        return fail(file.error());
    }
    TableModel model;
    model.setPendingImport(std::move(file).value());
    model.setImportOptions(options.import);
    model.applyImport();
    // A refused import leaves the model without the file and says why in its status line.
    if (model.document().path != options.input) {
        return fail(QStringLiteral("%1: %2").arg(options.input, translate(Language::En, model.statusKey())));
    }
    QString problem;
    // Both run before any writing, so a bad option leaves the output file alone. The || skips the
    // filters after a failed sort, which keeps the sort's message.
    if (!applySorts(model, options.sorts, problem) || !applyFilters(model, options.filters, problem)) {
        std::fprintf(stderr, "kolibra-cli table: %s\n", problem.toLocal8Bit().constData());
        return usageStatus;
    }
    if (!options.output.isEmpty()) {
        const TableSaveContent content = saveContent(model.document());
        // The path is given, so the host never asks; a dialog provider without answers is enough.
        ScriptedDialogProvider noDialogs;
        const Result<QString> saved =
            saveCsvFile(noDialogs, options.output, content.text, false, content.encoding);
        if (!saved.ok()) {
            return fail(QStringLiteral("cannot write %1: %2").arg(options.output, saved.error()));
        }
        if (content.fellBackToUtf8) {
            std::fputs("kolibra-cli table: some characters cannot be written in windows-1252; the output is "
                       "UTF-8\n",
                       stderr);
        }
    }
    const QByteArray shown = encodeText(displayedCsv(model), TextEncoding::Utf8).value_or(QByteArray());
    // Written by length, since fputs would stop at a zero byte inside the table.
    std::fwrite(shown.constData(), 1, std::size_t(shown.size()), stdout);
    std::fputs("\r\n", stdout);
    return 0;
}

} // namespace

int runTable(Arguments arguments) {
    QString problem;
    const std::optional<Options> options = parseOptions(arguments, problem);
    if (!options) {
        // A parsing problem prints the usage text as well; a bad sort or filter found after the
        // import prints only its message.
        std::fprintf(stderr, "kolibra-cli table: %s\n%s", problem.toLocal8Bit().constData(), kUsage);
        return usageStatus;
    }
    if (options->help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // A table too large for the memory left fails this command with a message, not an abort.
    try {
        return runTableOn(*options);
    } catch (const std::bad_alloc&) {
        return fail(QStringLiteral("%1: not enough memory for this table").arg(options->input));
    }
}

} // namespace kolibra::cli
