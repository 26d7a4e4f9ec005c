#pragma once

#include "host/TextEncoding.h"
#include "table/TableDocument.h"

#include <QString>

namespace kolibra {

/** What a save of the table writes, and in which encoding. */
struct TableSaveContent {
    QString text;
    TextEncoding encoding = TextEncoding::Utf8;
    /** The table's encoding could not hold every character, so UTF-8 is used instead. */
    bool fellBackToUtf8 = false;
};

/** The whole table as CSV (stored order, every column, its separator) in the file's own encoding when it can.
 */
TableSaveContent saveContent(const TableDocument& document);

} // namespace kolibra
