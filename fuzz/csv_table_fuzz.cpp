// Any bytes as a table file, after one byte of import options: decoded as the host decodes a chosen file,
// read, written back and read again. Decoding must survive being written in the encoding it found, and the
// table read back from what a save writes must be the one that was written.
#include "host/TextEncoding.h"
#include "table/CsvTable.h"

#include <cstdlib>

namespace {

QString columnName(int column) {
    return QStringLiteral("Column %1").arg(column + 1);
}

bool holdsText(const kolibra::TableRow& row) {
    for (qsizetype column = 0; column < row.size(); ++column) {
        if (!row.cell(column).isEmpty()) {
            return true;
        }
    }
    return false;
}

// The reader drops a last line without text, so rows without text at the end of a table do not all
// come back; everything before them does.
kolibra::TableRows withoutEmptyEnd(kolibra::TableRows rows) {
    while (!rows.isEmpty() && !holdsText(rows.back())) {
        rows.removeLast();
    }
    return rows;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const QChar separators[] = {u';', u',', u'\t', u'|'};
    const kolibra::CsvImportOptions options{separators[data[0] & 3], (data[0] & 4) != 0 ? u'\'' : u'"',
                                            (data[0] & 8) != 0};
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));

    const kolibra::DecodedText decoded = kolibra::decodeTableText(bytes);
    const std::optional<QByteArray> encoded = kolibra::encodeText(decoded.text, decoded.encoding);
    if (!encoded || kolibra::decodeTableText(*encoded).text != decoded.text) {
        std::abort();
    }

    const std::optional<kolibra::TableGrid> grid = kolibra::parseCsvTable(decoded.text, options, columnName);
    if (!grid) {
        return 0;
    }
    if (grid->headers.isEmpty() || grid->rows.isEmpty()) {
        std::abort();
    }
    // Rows hold no cells beyond the columns, nor trailing empty ones (but for the one empty cell of a
    // table without data rows).
    const bool noDataRow = grid->rows == kolibra::TableRows{kolibra::TableRow{QString()}};
    for (const kolibra::TableRow& row : grid->rows) {
        if (row.size() > grid->headers.size() ||
            (!noDataRow && !row.isEmpty() && row.cell(row.size() - 1).isEmpty())) {
            std::abort();
        }
    }
    const QString written = kolibra::serializeCsvTable(grid->headers, grid->rows, options.separator);
    const std::optional<kolibra::TableGrid> back =
        kolibra::parseCsvTable(written, {options.separator, u'"', true}, columnName);
    if (!back || back->headers != grid->headers) {
        std::abort();
    }
    if (!(kolibra::TableGrid{{}, withoutEmptyEnd(back->rows)} ==
          kolibra::TableGrid{{}, withoutEmptyEnd(grid->rows)})) {
        std::abort();
    }
    return 0;
}
