/*
 * Turns a column's cell texts into sort keys, the keys into integer ranks, and sorts row orders by
 * those ranks. ranks() fetches the keys itself on a miss, and both results stay in maps by column.
 * A hit is judged by the row count alone, so when texts change under an unchanged count, clear()
 * or updateCell() has to run before the next sort.
 */
#include "table/SortKeyCache.h"

#include <algorithm>
#include <numeric>

namespace kolibra {

const std::vector<std::string>& SortKeyCache::keys(const TableRows& rows, int column) {
    const auto found = m_columns.find(column);
    if (found != m_columns.end() && found->second.size() == std::size_t(rows.size())) {
        return found->second;
    }
    std::vector<std::string> keys(std::size_t(rows.size()));
    for (qsizetype row = 0; row < rows.size(); ++row) {
        m_collation.appendSortKey(cellText(rows[row], column), keys[std::size_t(row)]);
    }
    return m_columns[column] = std::move(keys);
}

const SortRanks& SortKeyCache::ranks(const TableRows& rows, int column) {
    const auto found = m_ranks.find(column);
    if (found != m_ranks.end() && found->second.ofRow.size() == std::size_t(rows.size())) {
        return found->second;
    }
    const std::vector<std::string>& keys = this->keys(rows, column);
    // The keys are compared once here, in one sort of the rows; equal keys then share a rank.
    std::vector<int> byKey(keys.size());
    std::iota(byKey.begin(), byKey.end(), 0);
    std::sort(byKey.begin(), byKey.end(),
              [&keys](int a, int b) { return keys[std::size_t(a)] < keys[std::size_t(b)]; });
    SortRanks ranks;
    ranks.ofRow.resize(keys.size());
    // Inside the loop, distinct is the rank being given out: keys b, a, b yield ranks 1, 0, 1 and
    // leave it at 1, which the step after the loop turns into the count 2.
    for (std::size_t i = 0; i < byKey.size(); ++i) {
        if (i > 0 && keys[std::size_t(byKey[i])] != keys[std::size_t(byKey[i - 1])]) {
            ++ranks.distinct;
        }
        ranks.ofRow[std::size_t(byKey[i])] = ranks.distinct;
    }
    if (!byKey.empty()) {
        ++ranks.distinct;
    }
    return m_ranks[column] = std::move(ranks);
}

void SortKeyCache::updateCell(int row, int column, const QString& text) {
    const auto found = m_columns.find(column);
    if (found == m_columns.end() || row < 0 || std::size_t(row) >= found->second.size()) {
        return;
    }
    std::string& key = found->second[std::size_t(row)];
    key.clear();
    m_collation.appendSortKey(text, key);
    // One new key can shift the ranks of other rows, so the whole column is ranked again from the
    // kept keys.
    m_ranks.erase(column);
}

void stableSortByRank(std::vector<int>& order, const SortRanks& ranks, bool descending) {
    const auto bucket = [&ranks, descending](int row) {
        const int rank = ranks.ofRow[std::size_t(row)];
        // Mirroring the rank instead of reversing the result keeps equal rows in their order: of 3
        // ranks, 0 goes to bucket 2.
        return std::size_t(descending ? ranks.distinct - 1 - rank : rank);
    };
    // Where each bucket starts in the result, then every row placed in its bucket in the present order.
    std::vector<std::size_t> start(std::size_t(ranks.distinct) + 1, 0);
    for (const int row : order) {
        // Counted one slot up, so that the partial sums turn counts 2 and 1 into the starts 0 and
        // 2.
        ++start[bucket(row) + 1];
    }
    std::partial_sum(start.begin(), start.end(), start.begin());
    std::vector<int> sorted(order.size());
    for (const int row : order) {
        sorted[start[bucket(row)]++] = row;
    }
    order = std::move(sorted);
}

} // namespace kolibra
