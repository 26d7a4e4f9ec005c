/*
 * Serialises the document first, then tests that very text against the document's encoding, so the
 * choice of UTF-8 rests on exactly what is written.
 */
#include "table/TableSaveContent.h"

#include "table/CsvTable.h"

namespace kolibra {

TableSaveContent saveContent(const TableDocument& document) {
    TableSaveContent content;
    content.text = serializeCsvTable(document.headers, document.rows, document.separator);
    content.fellBackToUtf8 = !canEncode(content.text, document.encoding);
    content.encoding = content.fellBackToUtf8 ? TextEncoding::Utf8 : document.encoding;
    return content;
}

} // namespace kolibra
