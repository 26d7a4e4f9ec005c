#include "table/CsvTable.h"

#include <algorithm>

namespace kolibra {
namespace {

/** Walks one text, collecting fields and rows; plain stretches are copied once, not per character. */
class CsvReader {
public:
    CsvReader(QStringView text, const CsvImportOptions& options)
        : m_text(text.data()), m_size(text.size()), m_quote(options.quote), m_separator(options.separator) {}

    TableRows read() {
        bool inQuotes = false;
        for (qsizetype i = 0; i < m_size; ++i) {
            const char16_t c = m_text[i].unicode();
            if (c == m_quote) {
                if (inQuotes && i + 1 < m_size && m_text[i + 1] == m_quote) {
                    // The first quote of the pair is kept, the second skipped.
                    m_field.append(m_text + m_runStart, i + 1 - m_runStart);
                    m_runStart = i + 2;
                    ++i;
                } else {
                    m_field.append(m_text + m_runStart, i - m_runStart);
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
        const bool lastRowHasText =
            std::any_of(m_row.cbegin(), m_row.cend(), [](const QString& field) { return !field.isEmpty(); });
        if (lastRowHasText || m_rows.isEmpty()) {
            endRow();
        }
        return std::move(m_rows);
    }

    qsizetype widestRow() const { return m_widest; }

private:
    void endField(qsizetype end) {
        if (m_field.isEmpty()) {
            m_row.append(QString(m_text + m_runStart, end - m_runStart));
        } else {
            m_field.append(m_text + m_runStart, end - m_runStart);
            m_row.append(std::exchange(m_field, QString()));
        }
        m_runStart = end + 1;
    }

    void endRow() {
        m_widest = std::max(m_widest, m_row.size());
        m_rows.append(std::exchange(m_row, TableRow()));
        m_row.reserve(m_widest);
    }

    const QChar* m_text;
    qsizetype m_size;
    QChar m_quote;
    QChar m_separator;
    qsizetype m_runStart = 0;
    QString m_field;
    TableRow m_row;
    TableRows m_rows;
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

TableGrid parseCsvTable(QStringView text, const CsvImportOptions& options, const ColumnNamer& columnName) {
    CsvReader reader(text, options);
    TableRows rows = reader.read();
    const qsizetype columns = std::max<qsizetype>(1, reader.widestRow());
    for (TableRow& row : rows) {
        if (row.size() < columns) {
            row.resize(columns);
        }
    }
    TableGrid grid;
    if (options.firstRowHeader) {
        grid.headers = rows.takeFirst();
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
    qsizetype estimate = 0;
    for (const QString& header : headers) {
        estimate += header.size() + 1;
    }
    if (!rows.isEmpty()) {
        qsizetype first = 0;
        for (const QString& cell : rows.front()) {
            first += cell.size() + 1;
        }
        estimate += (first + 1) * rows.size();
    }
    QString out;
    out.reserve(estimate + estimate / 8);
    appendLine(out, headers, columns, separator);
    for (const TableRow& row : rows) {
        out += QLatin1StringView("\r\n");
        appendLine(out, row, columns, separator);
    }
    return out;
}

} // namespace kolibra
