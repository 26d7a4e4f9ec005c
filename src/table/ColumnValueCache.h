#pragma once

#include "table/TableGrid.h"

#include <QHash>
#include <QStringList>
#include <map>
#include <vector>

namespace kolibra {

/** The distinct texts of one column and, for each stored row, which of them it holds. */
struct ColumnValues {
    QStringList values;        // texts in order of first appearance
    std::vector<int> uses;     // per text, how many rows hold it (0 once edits took it out of every row)
    QHash<QString, int> idOf;  // text → its index in `values`
    std::vector<int> rowValue; // per stored row, the index of its text

    /** The texts that some row holds. */
    QStringList distinct() const;
};

/**
 * The distinct texts of whole columns, found once after each change of the rows: filters then test a row
 * by an index instead of hashing its text on every change of a filter.
 */
class ColumnValueCache {
public:
    /** The values of `column`, found now unless already known. */
    const ColumnValues& column(const TableRows& rows, int column);

    /** The rows changed: every column is read again when next asked for. */
    void clear() { m_columns.clear(); }

    /** One cell changed: its column's entry is updated in place when known. */
    void updateCell(int row, int column, const QString& text);

private:
    std::map<int, ColumnValues> m_columns;
};

} // namespace kolibra
