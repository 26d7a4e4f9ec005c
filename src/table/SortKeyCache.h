#pragma once

#include "table/TableCollation.h"
#include "table/TableGrid.h"

#include <map>
#include <string>
#include <vector>

namespace kolibra {

/** A column's rows as small numbers that compare as their sort keys do: equal keys, equal ranks. */
struct SortRanks {
    /** The rank of each stored row's key, from 0 for the smallest. */
    std::vector<int> ofRow;
    /** How many distinct keys the column has: ranks are below it. */
    int distinct = 0;
};

/**
 * The sorting keys of whole columns, computed once after each change of the rows, and their ranks, which
 * every later sort reuses until the next change: a sort by ranks is a counting sort, with no comparison
 * of keys at all.
 */
class SortKeyCache {
public:
    explicit SortKeyCache(const TableCollation& collation) : m_collation(collation) {}

    /** The ranks of the stored rows of `column`, computed now unless already known. */
    const SortRanks& ranks(const TableRows& rows, int column);

    /** The rows changed: every key is recomputed when next asked for. */
    void clear() {
        m_columns.clear();
        m_ranks.clear();
    }

    /** One cell changed: its key is replaced in place when its column is known; the column is ranked again.
     */
    void updateCell(int row, int column, const QString& text);

private:
    /** One key per stored row of `column`, computed now unless already known. */
    const std::vector<std::string>& keys(const TableRows& rows, int column);

    const TableCollation& m_collation;
    std::map<int, std::vector<std::string>> m_columns;
    std::map<int, SortRanks> m_ranks;
};

/**
 * Reorders `order` (row indices) by their ranks, ascending or descending, keeping the present order of
 * rows of equal rank. Applied from the lowest-priority key to the highest, it gives the stable sort by
 * all the keys.
 */
void stableSortByRank(std::vector<int>& order, const SortRanks& ranks, bool descending);

} // namespace kolibra
