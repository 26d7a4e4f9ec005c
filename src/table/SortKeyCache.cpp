/*
 * Fills a column's sort keys on first request and keeps them by column index until they are
 * cleared, replaced or updated cell by cell.
 */
#include "table/SortKeyCache.h"

namespace kolibra {

const std::vector<std::string>& SortKeyCache::column(const TableRows& rows, int column) {
    const auto found = m_columns.find(column);
    // Only a changed row count is noticed here; other edits need clear() or updateCell().
    if (found != m_columns.end() && found->second.size() == std::size_t(rows.size())) {
        return found->second;
    }
    std::vector<std::string> keys(std::size_t(rows.size()));
    for (qsizetype row = 0; row < rows.size(); ++row) {
        m_collation.appendSortKey(cellText(rows[row], column), keys[std::size_t(row)]);
    }
    return m_columns[column] = std::move(keys);
}

void SortKeyCache::updateCell(int row, int column, const QString& text) {
    const auto found = m_columns.find(column);
    if (found == m_columns.end() || row < 0 || std::size_t(row) >= found->second.size()) {
        return;
    }
    std::string& key = found->second[std::size_t(row)];
    // appendSortKey adds to the string, so the old key must go first.
    key.clear();
    m_collation.appendSortKey(text, key);
}

} // namespace kolibra
