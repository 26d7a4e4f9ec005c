/*
 * Numbers the distinct texts of a column so that a row is known by a small index. A column is read
 * whole on first request; later edits move single rows between texts. An index stays fixed once
 * given, even when its text is left with no rows, so the stored row indexes remain valid.
 */
#include "table/ColumnValueCache.h"

namespace kolibra {
namespace {

int idFor(ColumnValues& entry, const QString& text) {
    auto found = entry.idOf.constFind(text);
    if (found == entry.idOf.cend()) {
        found = entry.idOf.insert(text, int(entry.values.size()));
        entry.values.append(text);
        entry.uses.push_back(0);
    }
    ++entry.uses[std::size_t(*found)];
    return *found;
}

} // namespace

QStringList ColumnValues::distinct() const {
    QStringList held;
    for (qsizetype id = 0; id < values.size(); ++id) {
        if (uses[std::size_t(id)] > 0) {
            held.append(values[id]);
        }
    }
    return held;
}

const ColumnValues& ColumnValueCache::column(const TableRows& rows, int column) {
    const auto found = m_columns.find(column);
    // Notices only a changed row count; edits that keep it must arrive through updateCell or
    // clear.
    if (found != m_columns.end() && found->second.rowValue.size() == std::size_t(rows.size())) {
        return found->second;
    }
    ColumnValues entry;
    entry.rowValue.resize(std::size_t(rows.size()));
    for (qsizetype row = 0; row < rows.size(); ++row) {
        entry.rowValue[std::size_t(row)] = idFor(entry, cellText(rows[row], column).toString());
    }
    return m_columns[column] = std::move(entry);
}

void ColumnValueCache::updateCell(int row, int column, const QString& text) {
    const auto found = m_columns.find(column);
    if (found == m_columns.end() || row < 0 || std::size_t(row) >= found->second.rowValue.size()) {
        return;
    }
    int& value = found->second.rowValue[std::size_t(row)];
    // Re-entering the same text lowers its count and raises it again.
    --found->second.uses[std::size_t(value)];
    value = idFor(found->second, text);
}

} // namespace kolibra
