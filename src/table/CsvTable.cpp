#include "table/CsvTable.h"

#include <algorithm>

namespace kolibra {
namespace {

/**
 * Walks one text twice: first counting lines and fields, so that a text too large for a table is
 * refused before anything is stored and the rows are allocated once, then collecting fields and rows.
 * Plain stretches are copied once, not per character.
 */
class CsvReader {
public:
    CsvReader(QStringView text, const CsvImportOptions& options)
        : m_text(text.data()), m_size(text.size()), m_quote(options.quote), m_separator(options.separator) {}

    /** The rows as read, or none when they would make more cells than a table holds. */
    std::optional<TableRows> read() {
        walk();
        // Counted with the last line even when the reader drops it: at most one line too many.
        const qsizetype lines = m_rowsCounted + 1;
        const qsizetype columns = std::max(m_widest, std::exchange(m_pendingEmpty, 0));
        if (columns > maxTableColumns || lines * columns > maxTableCells) {
            return std::nullopt;
        }
        m_store = true;
        m_widest = 0;
        m_rows.reserve(lines);
        walk();
        // Stored cells end with a non-empty one, so a row holding any cell holds text.
        if (!m_row.isEmpty() || m_rows.isEmpty()) {
            endRow();
        }
        return std::move(m_rows);
    }

    qsizetype widestRow() const { return m_widest; }

private:
    void walk() {
        bool inQuotes = false;
        m_runStart = 0;
        for (qsizetype i = 0; i < m_size; ++i) {
            const char16_t c = m_text[i].unicode();
            if (c == m_quote) {
                if (inQuotes && i + 1 < m_size && m_text[i + 1] == m_quote) {
                    // The first quote of the pair is kept, the second skipped.
                    keepRun(i + 1);
                    m_runStart = i + 2;
                    ++i;
                } else {
                    keepRun(i);
                    m_runStart = i + 1;
                    inQuotes = !inQuotes;
                }
            } else if (inQuotes) {
                continue;
            } else if (c == m_separator) {
                endField(i);
            } else if (c == u'\n' || c == u'\r') {
                endField(i);
                endRow();
                if (c == u'\r' && i + 1 < m_size && m_text[i + 1] == u'\n') {
                    ++i;
                    m_runStart = i + 1;
                }
            }
        }
        endField(m_size);
    }

    void keepRun(qsizetype end) {
        if (m_store) {
            m_field.append(m_text + m_runStart, end - m_runStart);
        }
    }

    // Empty fields are only counted until a field with text follows them: trailing ones are never
    // stored, since a missing cell reads as empty text. A short row then costs what it holds, not
    // what the widest row would make every row look like, and a line of separators costs nothing.
    void endField(qsizetype end) {
        const qsizetype run = end - m_runStart;
        if (!m_store || (m_field.isEmpty() && run == 0)) {
            ++m_pendingEmpty;
        } else {
            m_row.resize(m_row.size() + std::exchange(m_pendingEmpty, 0));
            if (m_field.isEmpty()) {
                m_row.append(QString(m_text + m_runStart, run));
            } else {
                m_field.append(m_text + m_runStart, run);
                m_row.append(std::exchange(m_field, QString()));
            }
        }
        m_runStart = end + 1;
    }

    void endRow() {
        m_widest = std::max(m_widest, m_row.size() + std::exchange(m_pendingEmpty, 0));
        if (m_store) {
            m_rows.append(std::exchange(m_row, TableRow()));
        } else {
            ++m_rowsCounted;
        }
    }

    const QChar* m_text;
    qsizetype m_size;
    QChar m_quote;
    QChar m_separator;
    bool m_store = false;
    qsizetype m_runStart = 0;
    QString m_field;
    TableRow m_row;
    TableRows m_rows;
    qsizetype m_rowsCounted = 0;
    qsizetype m_pendingEmpty = 0;
    qsizetype m_widest = 0;
};

bool needsQuotes(const QString& text, QChar separator) {
    for (const QChar c : text) {
        if (c == separator || c == u'"' || c == u'\r' || c == u'\n') {
            return true;
        }
    }
    return false;
}

void appendCell(QString& out, const QString& text, QChar separator) {
    if (!needsQuotes(text, separator)) {
        out += text;
        return;
    }
    out += u'"';
    for (const QChar c : text) {
        if (c == u'"') {
            out += u'"';
        }
        out += c;
    }
    out += u'"';
}

void appendLine(QString& out, const TableRow& cells, qsizetype columns, QChar separator) {
    for (qsizetype column = 0; column < columns; ++column) {
        if (column > 0) {
            out += separator;
        }
        appendCell(out, cellText(cells, column), separator);
    }
}

} // namespace

std::optional<TableGrid> parseCsvTable(QStringView text, const CsvImportOptions& options,
                                       const ColumnNamer& columnName) {
    CsvReader reader(text, options);
    std::optional<TableRows> read = reader.read();
    if (!read) {
        return std::nullopt;
    }
    TableRows& rows = *read;
    const qsizetype columns = std::max<qsizetype>(1, reader.widestRow());
    TableGrid grid;
    if (options.firstRowHeader) {
        // Every column has a header, even where the first line is shorter than the widest one.
        grid.headers = rows.takeFirst();
        grid.headers.resize(columns);
    } else {
        grid.headers.reserve(columns);
        for (int column = 0; column < columns; ++column) {
            grid.headers.append(columnName(column));
        }
    }
    grid.rows = rows.isEmpty() ? TableRows{TableRow{QString()}} : std::move(rows);
    return grid;
}

QString serializeCsvTable(const QStringList& headers, const TableRows& rows, QChar separator) {
    // Headers set the column count: a row longer than them (never made by the table) is not written past it.
    const qsizetype columns = headers.size();
    // The text without quoting, from every cell: rows differ too much for one of them to stand for all.
    qsizetype length = 0;
    for (const QString& header : headers) {
        length += header.size() + 1;
    }
    for (const TableRow& row : rows) {
        length += columns + 1;
        for (qsizetype column = 0; column < std::min(columns, row.size()); ++column) {
            length += row[column].size();
        }
    }
    QString out;
    out.reserve(length);
    appendLine(out, headers, columns, separator);
    for (const TableRow& row : rows) {
        out += QLatin1StringView("\r\n");
        appendLine(out, row, columns, separator);
    }
    return out;
}

} // namespace kolibra
