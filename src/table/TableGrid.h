#pragma once

#include "table/TableRow.h"

#include <QStringList>
#include <algorithm>

namespace kolibra {

/** The header texts and rows of a table: what an import produces and an undo restores. */
struct TableGrid {
    QStringList headers;
    TableRows rows;

    /** Grids are equal when they show the same: the same headers and rows with the same cell texts. */
    bool operator==(const TableGrid& other) const {
        return headers == other.headers && rows.size() == other.rows.size() &&
               std::equal(rows.cbegin(), rows.cend(), other.rows.cbegin(), sameCells);
    }
};

} // namespace kolibra
