#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kolibra {

/** Cell texts of one stored row; it may hold fewer cells than there are headers. */
using TableRow = QStringList;
/** Rows in stored order. Copies share their rows until one of them is changed. */
using TableRows = QList<TableRow>;

/** The header texts and rows of a table: what an import produces and an undo restores. */
struct TableGrid {
    QStringList headers;
    TableRows rows;

    bool operator==(const TableGrid&) const = default;
};

/** The text of a cell; a missing cell reads as empty text. */
inline const QString& cellText(const TableRow& row, qsizetype column) {
    static const QString empty;
    return column >= 0 && column < row.size() ? row[column] : empty;
}

} // namespace kolibra
