#pragma once

#include "calls/Call.h"
#include "shell/Language.h"
#include "table/TableGrid.h"

#include <QString>
#include <QStringList>
#include <span>

namespace kolibra {

/** One column of the calls table: a stable identifier with its unit (the JSON key) and its header's text key.
 */
struct CallColumn {
    const char* id;        ///< "startMs", "peakFrequencyKHz"...
    const char* headerKey; ///< "calls.column.start"...
};

/** The columns in table order, the recording's file name first. */
std::span<const CallColumn> callColumns();

/** The header texts in `language`, with their units: "File", "Start (ms)", "Peak frequency (kHz)"... */
QStringList callTableHeaders(Language language);

/**
 * One row per call, in the columns' order: the file name, then the values in real units as plain
 * decimals with a point (times in ms to the microsecond, frequencies in kHz to 10 Hz, levels in dB to
 * 0.1 dB); the first call's interval is empty.
 */
TableRows callTableRows(const QString& fileName, std::span<const Call> calls);

/** The rows with their headers as "Export calls" writes them: the table's CSV, ";" separated. */
QString callTableCsv(const QString& fileName, std::span<const Call> calls, Language language);

} // namespace kolibra
