#pragma once

#include "table/TableGrid.h"

#include <QChar>
#include <QStringView>
#include <functional>
#include <optional>

namespace kolibra {

/** How a CSV text is read: separator ";", ",", tab or "|"; quote '"' or '\''. */
struct CsvImportOptions {
    QChar separator = u';';
    QChar quote = u'"';
    bool firstRowHeader = true;

    bool operator==(const CsvImportOptions&) const = default;
};

/** The default name of a column, from its zero-based index, in the window's language. */
using ColumnNamer = std::function<QString(int column)>;

/**
 * The most cells a table holds, counted as lines times the widest line's fields (what the window shows
 * and a save writes), and the most columns, as spreadsheets allow. They keep the memory of the largest
 * accepted file (256 MiB) within a few GiB however it is shaped.
 */
inline constexpr qsizetype maxTableCells = qsizetype(1) << 24;
inline constexpr qsizetype maxTableColumns = 16'384;

/**
 * Reads a CSV text into headers and rows. Quotes toggle quoting anywhere in a field (a doubled quote
 * inside quotes is one quote), CR, LF and CR LF end rows, a final line end adds no row, the widest row
 * sets the column count, and the text is taken as it is: no separator guessing, a byte-order mark stays.
 * Rows keep only their cells up to the last non-empty one (the rest read as empty). Malformed quoting
 * never fails: an unclosed quote runs to the end of the text. None when the table would hold more than
 * maxTableCells cells or maxTableColumns columns. With `rowLimit` (a preview) only the first rows are
 * kept, while the column count and the limits still come from the whole text.
 */
std::optional<TableGrid> parseCsvTable(const QString& text, const CsvImportOptions& options,
                                       const ColumnNamer& columnName,
                                       std::optional<qsizetype> rowLimit = std::nullopt);

/**
 * Writes headers and rows (stored order, every column) as CSV: cells holding the separator, a double
 * quote, CR or LF are double-quoted with quotes doubled; lines end with CR LF, the last one without.
 */
QString serializeCsvTable(const QStringList& headers, const TableRows& rows, QChar separator);

} // namespace kolibra
