#include "table/CsvTable.h"

#include <algorithm>
#include <array>
#include <bit>
#include <iterator>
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
 * The texts lately read in one column, so that a value that comes back (a species, a site, an
 * observer) is one shared string instead of one allocation per cell. Strings share their text until
 * one is changed, so the cells stay independent. A column whose values rarely come back stops
 * looking them up.
 */
class RecentTexts {
public:
    QString take(QStringView text) {
        if (m_off) {
            return text.toString();
        }
        QString& slot = m_slots[slotOf(text)];
        ++m_lookups;
        if (slot == text) {
            ++m_hits;
            return slot;
        }
        // Judged over the first values: one in four found again pays for the looking.
        if (m_lookups == trialLength && m_hits * 4 < m_lookups) {
            m_off = true;
            m_slots = {};
            return text.toString();
        }
        slot = text.toString();
        return slot;
    }

private:
    static constexpr qsizetype trialLength = 512;

    // Values of a column differ mostly in their length and their ends; the slot only has to spread
    // them, the comparison that follows decides.
    std::size_t slotOf(QStringView text) const {
        const qsizetype n = text.size();
        std::uint64_t h = std::uint64_t(n);
        const char16_t* c = text.utf16();
        for (qsizetype k = 0; k < std::min<qsizetype>(n, 4); ++k) {
            h = h * 0x9E3779B97F4A7C15ULL + c[k] + (std::uint64_t(c[n - 1 - k]) << 16);
        }
        return std::size_t(h >> 56) % m_slots.size();
    }

    std::array<QString, 256> m_slots;
    qsizetype m_lookups = 0;
    qsizetype m_hits = 0;
    bool m_off = false;
};

/**
 * Walks one text twice: first counting lines and fields, so that a text too large for a table is
 * refused before anything is stored and the rows are allocated once, then collecting fields and rows.
 * Plain stretches are copied once, not per character.
 */
class CsvReader {
public:
    CsvReader(QStringView text, const CsvImportOptions& options)
        : m_text(reinterpret_cast<const char16_t*>(text.utf16())), m_size(text.size()),
          m_quote(options.quote.unicode()), m_separator(options.separator.unicode()) {}

    /**
     * The rows as read, or none when they would make more cells than a table holds. With `rowLimit`
     * only that many rows are stored; the whole text is still counted.
     */
    std::optional<TableRows> read(std::optional<qsizetype> rowLimit = std::nullopt) {
        walk();
        // Counted with the last line even when the reader drops it: at most one line too many.
        const qsizetype lines = m_rowsCounted + 1;
        const qsizetype lastLine = std::exchange(m_pendingEmpty, 0);
        const qsizetype columns = std::max(m_widest, lastLine);
        if (columns > maxTableColumns || lines * columns > maxTableCells) {
            return std::nullopt;
        }
        // A limited read stops before the last line: the rows' width is the one the whole read finds,
        // which counts the last line only when it is stored.
        const qsizetype storedWidth = m_lineHasText || m_rowsCounted == 0 ? columns : m_widest;
        m_store = true;
        m_widest = 0;
        if (rowLimit) {
            m_rowLimit = *rowLimit;
            m_widest = storedWidth;
        }
        m_rows.reserve(std::min(lines, m_rowLimit));
        walk();
        // Stored cells end with a non-empty one, so a row holding any cell holds text.
        if (m_rows.size() < m_rowLimit && (!m_row.isEmpty() || m_rows.isEmpty())) {
            endRow();
        }
        return std::move(m_rows);
    }

    qsizetype widestRow() const { return m_widest; }

private:
    void walk() {
        bool inQuotes = false;
        m_runStart = 0;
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
            } else {
                endField(i);
                endRow();
                if (m_rows.size() == m_rowLimit) {
                    return;
                }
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
            m_field.append(QStringView(m_text + m_runStart, end - m_runStart));
        } else {
            m_lineHasText = m_lineHasText || end > m_runStart;
        }
    }

    // Empty fields are only counted until a field with text follows them: trailing ones are never
    // stored, since a missing cell reads as empty text. A short row then costs what it holds, not
    // what the widest row would make every row look like, and a line of separators costs nothing.
    void endField(qsizetype end) {
        const qsizetype run = end - m_runStart;
        if (!m_store || (m_field.isEmpty() && run == 0)) {
            m_lineHasText = m_lineHasText || run > 0;
            ++m_pendingEmpty;
        } else {
            m_row.resize(m_row.size() + std::exchange(m_pendingEmpty, 0));
            const QStringView plain(m_text + m_runStart, run);
            if (m_field.isEmpty()) {
                m_row.append(cellText(m_row.size(), plain));
            } else {
                m_field.append(plain);
                m_row.append(cellText(m_row.size(), m_field));
                m_field.clear();
            }
        }
        m_runStart = end + 1;
    }

    QString cellText(qsizetype column, QStringView text) {
        if (column >= sharedColumns) {
            return text.toString();
        }
        if (column >= qsizetype(m_recent.size())) {
            m_recent.resize(std::size_t(column) + 1);
        }
        return m_recent[std::size_t(column)].take(text);
    }

    void endRow() {
        m_widest = std::max(m_widest, m_row.size() + std::exchange(m_pendingEmpty, 0));
        m_lineHasText = false;
        if (!m_store) {
            ++m_rowsCounted;
        } else if (m_row.isEmpty()) {
            m_rows.append(TableRow());
        } else {
            // The cells are gathered in one list that keeps its room, then moved into a row of just
            // their number: growing each row cell by cell would allocate several times and leave it
            // with room for nearly twice its cells.
            TableRow row;
            row.reserve(m_row.size());
            std::move(m_row.begin(), m_row.end(), std::back_inserter(row));
            m_row.clear();
            m_rows.append(std::move(row));
        }
    }

    /** The columns whose repeated values are shared: the first ones, where tables keep their categories. */
    static constexpr qsizetype sharedColumns = 256;

    const char16_t* m_text;
    qsizetype m_size;
    char16_t m_quote;
    char16_t m_separator;
    bool m_store = false;
    qsizetype m_runStart = 0;
    QString m_field;
    std::vector<RecentTexts> m_recent;
    TableRow m_row;
    TableRows m_rows;
    qsizetype m_rowsCounted = 0;
    qsizetype m_pendingEmpty = 0;
    qsizetype m_widest = 0;
    /** While counting: a field of the current line holds text, so the line is stored even when last. */
    bool m_lineHasText = false;
    /** The most rows stored; a limited read stops there. */
    qsizetype m_rowLimit = std::numeric_limits<qsizetype>::max();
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
                                       const ColumnNamer& columnName, std::optional<qsizetype> rowLimit) {
    CsvReader reader(text, options);
    // The header line is one of the rows read.
    std::optional<TableRows> read = reader.read(
        rowLimit ? std::optional<qsizetype>(*rowLimit + (options.firstRowHeader ? 1 : 0)) : std::nullopt);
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
