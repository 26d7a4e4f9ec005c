#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <algorithm>

namespace kolibra {

/** Cell texts of one stored row; it may hold fewer cells than there are headers. */
using TableRow = QStringList;
/** Rows in stored order. Copies share their rows until one of them is changed. */
using TableRows = QList<TableRow>;

/** The text of a cell; a missing cell reads as empty text. */
inline const QString& cellText(const TableRow& row, qsizetype column) {
    static const QString empty;
    return column >= 0 && column < row.size() ? row[column] : empty;
}

/** True when two rows read the same in every column, whichever of them stores its empty cells. */
inline bool sameCells(const TableRow& a, const TableRow& b) {
    for (qsizetype column = 0; column < std::max(a.size(), b.size()); ++column) {
        if (cellText(a, column) != cellText(b, column)) {
            return false;
        }
    }
    return true;
}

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
