/*
 * Turns detected calls into text cells for a table and its CSV. The headers come from the column
 * array, while the row builder lists its values by hand in that same order, so a column added,
 * removed or moved in one must change at the same place in the other. The CSV function joins both
 * results and adds no formatting of its own to the values.
 */
#include "calls/CallTable.h"

#include "shell/Translator.h"
#include "table/CsvTable.h"

#include <array>

namespace kolibra {

namespace {

// The size is fixed at 16: an extra entry does not compile, but a missing one would leave a last
// column with null pointers.
constexpr std::array<CallColumn, 16> columns{{
    {"file", textKey("calls.column.file")},
    {"call", textKey("calls.column.call")},
    {"channel", textKey("calls.column.channel")},
    {"startMs", textKey("calls.column.start")},
    {"endMs", textKey("calls.column.end")},
    {"durationMs", textKey("calls.column.duration")},
    {"peakFrequencyKHz", textKey("calls.column.peakFrequency")},
    {"peakLevelDb", textKey("calls.column.peakLevel")},
    {"highFrequencyKHz", textKey("calls.column.highFrequency")},
    {"lowFrequencyKHz", textKey("calls.column.lowFrequency")},
    {"startFrequencyKHz", textKey("calls.column.startFrequency")},
    {"endFrequencyKHz", textKey("calls.column.endFrequency")},
    {"bandwidthKHz", textKey("calls.column.bandwidth")},
    {"characteristicFrequencyKHz", textKey("calls.column.characteristicFrequency")},
    {"intervalMs", textKey("calls.column.interval")},
    {"snrDb", textKey("calls.column.snr")},
}};

// Takes seconds: 0.0123456 becomes "12.346". QString::number ignores the user's locale, so the
// decimal sign stays a point.
QString milliseconds(double seconds) {
    return QString::number(seconds * 1000, 'f', 3);
}

// Takes hertz: 45,678 becomes "45.68".
QString kilohertz(double hertz) {
    return QString::number(hertz / 1000, 'f', 2);
}

QString decibels(double db) {
    return QString::number(db, 'f', 1);
}

} // namespace

// The span views an array that lives as long as the program, so callers may keep it.
std::span<const CallColumn> callColumns() {
    return columns;
}

QStringList callTableHeaders(Language language) {
    QStringList headers;
    for (const CallColumn& column : columns) {
        headers.append(translate(language, QString::fromLatin1(column.headerKey)));
    }
    return headers;
}

TableRows callTableRows(const QString& fileName, std::span<const Call> calls) {
    TableRows rows;
    rows.reserve(qsizetype(calls.size()));
    int number = 0;
    for (const Call& call : calls) {
        // Calls are numbered from 1 by their place in the span. A call without an interval gets an
        // empty cell instead of "0.000", which would read as a measured value.
        rows.append({fileName, QString::number(++number), QString::number(call.channel),
                     milliseconds(call.start), milliseconds(call.end), milliseconds(call.duration()),
                     kilohertz(call.peakFrequency), decibels(call.peakLevelDb), kilohertz(call.highFrequency),
                     kilohertz(call.lowFrequency), kilohertz(call.startFrequency),
                     kilohertz(call.endFrequency), kilohertz(call.bandwidth()),
                     kilohertz(call.characteristicFrequency),
                     call.interval ? milliseconds(*call.interval) : QString(), decibels(call.snrDb)});
    }
    return rows;
}

QString callTableCsv(const QString& fileName, std::span<const Call> calls, Language language) {
    return serializeCsvTable(callTableHeaders(language), callTableRows(fileName, calls), u';');
}

} // namespace kolibra
