#pragma once

#include "table/TableCollation.h"
#include "table/TableGrid.h"

#include <map>
#include <string>
#include <vector>

namespace kolibra {

/**
 * The sorting keys of whole columns, computed once after each change of the rows and reused by every
 * comparison of every sort until the next change.
 */
class SortKeyCache {
public:
    explicit SortKeyCache(const TableCollation& collation) : m_collation(collation) {}

    /** One key per stored row of `column`, computed now unless already known. */
    const std::vector<std::string>& column(const TableRows& rows, int column);

    /** The rows changed: every key is recomputed when next asked for. */
    void clear() { m_columns.clear(); }

    /** One cell changed: its key is replaced in place when its column is known. */
    void updateCell(int row, int column, const QString& text);

private:
    const TableCollation& m_collation;
    std::map<int, std::vector<std::string>> m_columns;
};

} // namespace kolibra
