#pragma once

#include "host/TextEncoding.h"
#include "table/TableGrid.h"

#include <QChar>
#include <QString>
#include <optional>

namespace kolibra {

/** The table of the analysis table window and the file it belongs to. */
struct TableDocument {
    static inline const QString defaultFileName = QStringLiteral("Kolibra_table.csv");

    QStringList headers;                        // never empty
    TableRows rows;                             // never empty
    std::optional<QString> path;                // imported from or last saved to
    QString fileName = defaultFileName;         // shown in the toolbar
    QChar separator = u';';                     // used by every later save
    TextEncoding encoding = TextEncoding::Utf8; // the file's encoding, written back by saves
    bool dirty = false;
};

/**
 * The table as an undo step restores it: the grid and the file it belongs to, so that undoing an import
 * also gives back the previous file's path, name, separator and encoding (a later save then goes to the
 * file those rows came from). `fileGeneration` tells which import or new table the step belongs to: a
 * save moves the steps of the current one to the file it wrote, so that undo never sends the next save
 * back to a file the user saved away from. Rows are shared with the document until one side changes them.
 */
struct TableSnapshot {
    TableGrid grid;
    std::optional<QString> path;
    QString fileName;
    QChar separator;
    TextEncoding encoding = TextEncoding::Utf8;
    quint64 fileGeneration = 0;
};

} // namespace kolibra
