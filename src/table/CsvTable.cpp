#include "table/CsvTable.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace kolibra {
namespace {

/**
 * Where the next character at or after `from` that is `quote`, `separator`, CR or LF is, or `size`.
 * Most of a table is plain text between them: it is passed over eight characters at a time where the
 * processor allows.
 */
qsizetype nextSpecial(const char16_t* text, qsizetype from, qsizetype size, char16_t quote,
                      char16_t separator) {
    qsizetype i = from;
#ifdef __SSE2__
    const __m128i q = _mm_set1_epi16(short(quote));
    const __m128i sep = _mm_set1_epi16(short(separator));
    const __m128i cr = _mm_set1_epi16('\r');
    const __m128i lf = _mm_set1_epi16('\n');
    for (; i + 8 <= size; i += 8) {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        const __m128i hits =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(chars, q), _mm_cmpeq_epi16(chars, sep)),
                         _mm_or_si128(_mm_cmpeq_epi16(chars, cr), _mm_cmpeq_epi16(chars, lf)));
        if (const int mask = _mm_movemask_epi8(hits)) {
            return i + std::countr_zero(unsigned(mask)) / 2;
        }
    }
#endif
    for (; i < size; ++i) {
        const char16_t c = text[i];
        if (c == quote || c == separator || c == u'\r' || c == u'\n') {
            return i;
        }
    }
    return size;
}

/**
 * Walks a text once, storing its rows as spans into one block that keeps the text: a cell costs eight bytes
 * beside its text, which the table already holds. A text too large for a table is refused as soon as
 * the lines read so far show it, so that at most a table's worth of cells is ever stored.
 */
class CsvReader {
public:
    CsvReader(const QString& text, const CsvImportOptions& options, std::optional<qsizetype> rowLimit)
        : m_block(new CellBlock(text)), m_text(reinterpret_cast<const char16_t*>(text.utf16())),
          m_size(text.size()), m_quote(options.quote.unicode()), m_separator(options.separator.unicode()),
          m_rowLimit(rowLimit.value_or(std::numeric_limits<qsizetype>::max())) {}

    /**
     * The rows as read, or none when they would make more cells than a table holds. With `rowLimit`
     * only that many rows are stored; the whole text is still read for its width and size.
     */
    std::optional<TableRows> read() {
        // Spans address the text with 31 bits; no accepted file comes near that.
        if (m_size >= qsizetype(CellSpan::assembledBit) || !walk()) {
            return std::nullopt;
        }
        // The unended last line: it counts for the size, and is a row when it holds text or is the only line.
        const qsizetype lines = m_linesEnded + 1;
        const qsizetype columns = std::max(m_widest, m_fieldsInLine);
        if (columns > maxTableColumns || lines * columns > maxTableCells) {
            return std::nullopt;
        }
        if (m_lineHasText || m_linesEnded == 0) {
            m_widest = columns;
            if (m_rows.size() < m_rowLimit) {
                storeRow();
            }
        }
        m_block->squeeze();
        return std::move(m_rows);
    }

    /** The fields of the widest row a whole read stores. */
    qsizetype widestRow() const { return m_widest; }

private:
    bool walk() {
        bool inQuotes = false;
        for (qsizetype i = nextSpecial(m_text, 0, m_size, m_quote, m_separator); i < m_size;
             i = nextSpecial(m_text, i + 1, m_size, m_quote, m_separator)) {
            const char16_t c = m_text[i];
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
                if (m_fieldsInLine > maxTableColumns) {
                    return false;
                }
            } else {
                endField(i);
                if (!endLine()) {
                    return false;
                }
                if (c == u'\r' && i + 1 < m_size && m_text[i + 1] == u'\n') {
                    ++i;
                    m_runStart = i + 1;
                }
            }
        }
        endField(m_size);
        return true;
    }

    bool storing() const { return m_rows.size() < m_rowLimit; }

    // A field is one stretch of the text as long as it can be; a second non-empty stretch (a field
    // quoted in pieces, a doubled quote) moves it to the block's assembled text.
    void keepRun(qsizetype end) {
        const qsizetype run = end - m_runStart;
        if (run == 0) {
            return;
        }
        m_lineHasText = true;
        if (!storing()) {
            m_fieldHasText = true;
            return;
        }
        const QStringView text(m_text + m_runStart, run);
        if (!m_fieldHasText) {
            m_field = {quint32(m_runStart), quint32(run)};
        } else {
            if (!(m_field.start & CellSpan::assembledBit)) {
                m_field = m_block->assemble(QStringView(m_text + m_field.start, m_field.length));
            }
            m_block->grow(m_field, text);
        }
        m_fieldHasText = true;
    }

    // Empty fields are only counted until a field with text follows them: trailing ones are never
    // stored, since a missing cell reads as empty text. A short row then costs what it holds, not
    // what the widest row would make every row look like, and a line of separators costs nothing.
    void endField(qsizetype end) {
        keepRun(end);
        ++m_fieldsInLine;
        if (m_fieldHasText && storing()) {
            m_block->append(m_fieldsInLine - 1 - m_cellsInLine, m_field);
            m_cellsInLine = m_fieldsInLine;
        }
        m_fieldHasText = false;
        m_runStart = end + 1;
    }

    bool endLine() {
        m_widest = std::max(m_widest, m_fieldsInLine);
        ++m_linesEnded;
        // Lines to come only add to the table's size: once it is too large, it stays so.
        if (m_widest > maxTableColumns || (m_linesEnded + 1) * m_widest > maxTableCells) {
            return false;
        }
        if (storing()) {
            storeRow();
        }
        m_fieldsInLine = 0;
        m_lineHasText = false;
        return true;
    }

    void storeRow() {
        m_rows.append(TableRow(m_block.data(), m_block->cellCount() - m_cellsInLine, m_cellsInLine));
        m_cellsInLine = 0;
    }

    QExplicitlySharedDataPointer<CellBlock> m_block;
    const char16_t* m_text;
    qsizetype m_size;
    char16_t m_quote;
    char16_t m_separator;
    /** The most rows stored; a limited read goes on only counting. */
    qsizetype m_rowLimit;
    qsizetype m_runStart = 0;
    CellSpan m_field;
    bool m_fieldHasText = false;
    /** Fields of the current line so far, and how many of them are stored (up to its last with text). */
    qsizetype m_fieldsInLine = 0;
    qsizetype m_cellsInLine = 0;
    bool m_lineHasText = false;
    qsizetype m_linesEnded = 0;
    qsizetype m_widest = 0;
    TableRows m_rows;
};

bool needsQuotes(QStringView text, QChar separator) {
    for (const QChar c : text) {
        if (c == separator || c == u'"' || c == u'\r' || c == u'\n') {
            return true;
        }
    }
    return false;
}

void appendCell(QString& out, QStringView text, QChar separator) {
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
        appendCell(out, cells.cell(column), separator);
    }
}

} // namespace

std::optional<TableGrid> parseCsvTable(const QString& text, const CsvImportOptions& options,
                                       const ColumnNamer& columnName, std::optional<qsizetype> rowLimit) {
    // The header line is one of the rows read.
    CsvReader reader(text, options,
                     rowLimit ? std::optional<qsizetype>(*rowLimit + (options.firstRowHeader ? 1 : 0))
                              : std::nullopt);
    std::optional<TableRows> read = reader.read();
    if (!read) {
        return std::nullopt;
    }
    TableRows& rows = *read;
    const qsizetype columns = std::max<qsizetype>(1, reader.widestRow());
    TableGrid grid;
    if (options.firstRowHeader) {
        // Every column has a header, even where the first line is shorter than the widest one.
        grid.headers = rows.isEmpty() ? QStringList() : rows.takeFirst().cells();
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
            length += row.cell(column).size();
        }
    }
    QString out;
    out.reserve(length);
    appendLine(out, TableRow(headers), columns, separator);
    for (const TableRow& row : rows) {
        out += QLatin1StringView("\r\n");
        appendLine(out, row, columns, separator);
    }
    return out;
}

} // namespace kolibra
