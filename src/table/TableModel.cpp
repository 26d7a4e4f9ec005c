/*
 * Holds the table being edited together with its undo steps, view settings, pending import and
 * status, and derives from them the row orders and value lists that are shown. A change typically
 * edits the document, drops the derived values it made stale, and ends in finish(), which
 * announces it by a type name. Dropped values are rebuilt when next asked for, so they have to be
 * dropped before the announcement, since listeners read them at once. The revision counter moves
 * with each change of the texts, which lets a finished save tell whether the table has changed
 * since.
 */
#include "table/TableModel.h"

#include "shell/Translator.h"

#include <QtDebug>
#include <algorithm>
#include <new>
#include <numeric>

namespace kolibra {
namespace {

QString superscript(int number) {
    static constexpr char16_t digits[] = u"⁰¹²³⁴⁵⁶⁷⁸⁹";
    QString text;
    for (const QChar digit : QString::number(number)) {
        // Each decimal digit indexes its raised form, so 12 becomes ¹². The number must not be
        // negative: a minus sign has no entry.
        text += QChar(digits[digit.unicode() - u'0']);
    }
    return text;
}

} // namespace

TableModel::TableModel(Language language, QObject* parent)
    : QObject(parent), m_language(language), m_sortKeys(m_collation) {
    m_document.headers = {columnName(0)};
    m_document.rows = {TableRow{QString()}};
    adjustWidths();
}

// ---------------------------------------------------------------------------------------------------
// Language and names

void TableModel::setLanguage(Language language) {
    m_language = language;
    // The default header is stored as text, so a new language has to rewrite it. That is done only
    // in a blank table of one column, where no header from a file or the user can be overwritten.
    if (isUntouched() && columnCount() == 1) {
        m_document.headers[0] = columnName(0);
        finish("set-language");
    }
}

QString TableModel::columnName(int column) const {
    return translate(m_language, u"table.defaultColumnName", {{QStringLiteral("index"), column + 1}});
}

QString TableModel::shownHeader(int column) const {
    const QString& header = m_document.headers.value(column);
    return header.isEmpty() ? columnName(column) : header;
}

ColumnNamer TableModel::columnNamer() const {
    // The language is copied into the function, which therefore does not depend on this object
    // staying alive.
    return [language = m_language](int column) {
        return translate(language, u"table.defaultColumnName", {{QStringLiteral("index"), column + 1}});
    };
}

bool TableModel::isUntouched() const {
    if (m_document.path || m_document.dirty) {
        return false;
    }
    return std::all_of(m_document.rows.cbegin(), m_document.rows.cend(),
                       [](const TableRow& row) { return sameCells(row, TableRow()); });
}

// ---------------------------------------------------------------------------------------------------
// Derived values

QList<int> TableModel::visibleColumns() const {
    QList<int> columns;
    for (int column = 0; column < columnCount(); ++column) {
        if (!m_view.hiddenColumns.contains(column)) {
            columns.append(column);
        }
    }
    return columns;
}

const QList<int>& TableModel::sortedRowOrder() {
    // The cached order stays until a change of the rows or sort keys resets it. The returned
    // reference points into that cache, so it must not be kept across such a change.
    if (m_sorted) {
        return *m_sorted;
    }
    const TableRows& rows = m_document.rows;
    std::vector<int> order(std::size_t(rows.size()));
    std::iota(order.begin(), order.end(), 0);
    // From the lowest-priority key to the highest, each pass stable: rows equal on every key keep their
    // stored order.
    for (auto key = m_view.sort.crbegin(); key != m_view.sort.crend(); ++key) {
        // Sorting by column 2 first and column 0 second runs the pass for column 0, then the one
        // for column 2. Without sort keys no pass runs and the stored order remains.
        stableSortByRank(order, m_sortKeys.ranks(rows, key->column), key->direction == SortDirection::Desc);
    }
    m_sorted = QList<int>(order.cbegin(), order.cend());
    return *m_sorted;
}

const QList<int>& TableModel::displayedRowOrder() {
    if (m_displayed) {
        return *m_displayed;
    }
    // Every row is sorted once per change of the rows or the keys; a filter change only walks that order.
    const QList<int>& sorted = sortedRowOrder();
    // Each filter becomes a flag per distinct text of its column, so rows are tested without hashing.
    struct Test {
        // Points into the column value cache, so that cache must not be cleared before the rows
        // have been walked.
        const std::vector<int>* rowValue;
        std::vector<char> allowed;
    };
    std::vector<Test> tests;
    for (const auto& [column, allowed] : m_view.filters) {
        // An empty set of allowed texts means no filter on that column, not a filter that hides
        // all rows.
        if (allowed.isEmpty()) {
            continue;
        }
        const ColumnValues& values = m_columnValues.column(m_document.rows, column);
        Test test{&values.rowValue, std::vector<char>(std::size_t(values.values.size()))};
        for (qsizetype id = 0; id < values.values.size(); ++id) {
            // With the values a, b and the row ids 0, 1, 0, a filter allowing only b gives the
            // flags 0, 1, and just row 1 passes.
            test.allowed[std::size_t(id)] = allowed.contains(values.values[id]);
        }
        tests.push_back(std::move(test));
    }
    QList<int> order;
    order.reserve(sorted.size());
    for (const int row : sorted) {
        // Rows must pass the filters of all columns; with no tests all_of is true and the whole
        // sorted order is shown.
        const bool shown = std::all_of(tests.cbegin(), tests.cend(), [row](const Test& test) {
            return test.allowed[std::size_t((*test.rowValue)[std::size_t(row)])] != 0;
        });
        if (shown) {
            order.append(row);
        }
    }
    m_displayed = std::move(order);
    return *m_displayed;
}

QSet<QString> TableModel::distinctValues(int column) {
    const QStringList values = m_columnValues.column(m_document.rows, column).distinct();
    return QSet<QString>(values.cbegin(), values.cend());
}

QStringList TableModel::columnValues(int column) {
    // The texts come from all stored rows, not the displayed ones, so the list still offers those
    // a filter hides now.
    QStringList values = m_columnValues.column(m_document.rows, column).distinct();
    m_collation.sortValueList(values);
    return values;
}

QString TableModel::headerIndicator(int column) const {
    // The place of a key in the sort list is its priority: a descending second key shows ↓², a
    // column without a key ▾.
    for (qsizetype priority = 0; priority < m_view.sort.size(); ++priority) {
        const SortKey& key = m_view.sort[priority];
        if (key.column == column) {
            return (key.direction == SortDirection::Asc ? QStringLiteral("↑") : QStringLiteral("↓")) +
                   superscript(int(priority) + 1);
        }
    }
    return QStringLiteral("▾");
}

// ---------------------------------------------------------------------------------------------------
// Grid and history

void TableModel::commitGrid(QStringList headers, TableRows rows, bool dirty) {
    // No undo step is taken here; one has to be pushed before this call, while the old grid is
    // still in place.
    replaceGrid(std::move(headers), std::move(rows), dirty);
    finish("commit-grid");
}

// Replaces the grid without announcing it, so that callers can finish the rest of their change and
// send one signal for all of it.
void TableModel::replaceGrid(QStringList headers, TableRows rows, bool dirty) {
    m_document.headers = std::move(headers);
    m_document.rows = std::move(rows);
    m_document.dirty = dirty;
    adjustWidths();
    // Filters, keys and flags of columns that no longer exist would act on cells nobody can see (a filter
    // on a missing column hides every row) and could not be reached from any header.
    dropStateBeyond(columnCount());
    gridChanged();
}

void TableModel::pushUndo() {
    // Has to run before the change it protects, and before the file generation is raised: the step
    // must carry the path and generation of the old table.
    m_undoStack.append({{m_document.headers, m_document.rows},
                        m_document.path,
                        m_document.fileName,
                        m_document.separator,
                        m_document.encoding,
                        m_fileGeneration});
    // Steps are added one at a time, so removing the single oldest one is enough to stay within
    // the limit.
    if (m_undoStack.size() > undoLimit) {
        m_undoStack.removeFirst();
    }
}

void TableModel::undo() {
    if (m_undoStack.isEmpty()) {
        return;
    }
    TableSnapshot snapshot = m_undoStack.takeLast();
    m_document.path = std::move(snapshot.path);
    m_document.fileName = std::move(snapshot.fileName);
    m_document.separator = snapshot.separator;
    m_document.encoding = snapshot.encoding;
    // With its generation back, a later save again updates the remaining undo steps that belong to
    // this same file.
    m_fileGeneration = snapshot.fileGeneration;
    // The restored table counts as unsaved, since the file may hold the state that was just
    // undone. Sorts and filters are not part of a step: they stay, except on columns the restored
    // grid does not have.
    replaceGrid(std::move(snapshot.grid.headers), std::move(snapshot.grid.rows), true);
    emit scanRequested();
    finish("undo");
}

void TableModel::resetTableState() {
    clearTableState();
    finish("reset-table-state");
}

void TableModel::clearTableState() {
    m_view.hiddenColumns.clear();
    m_view.filters.clear();
    m_view.sort.clear();
    m_overlays.headerMenuColumn.reset();
    m_overlays.columnPanelOpen = false;
    m_selection = TableSelection();
    // Only the row orders are dropped. Sort keys and column values depend on the texts alone and
    // remain usable.
    viewChanged();
}

// ---------------------------------------------------------------------------------------------------
// Import, new table, save

void TableModel::setPendingImport(CsvFile file) {
    m_pendingImport = std::move(file);
    // Each chosen file starts from the default options, so choices made for an earlier file do not
    // carry over.
    m_importOptions = CsvImportOptions();
    m_statusKey.clear();
    finish("set-pending-import");
}

void TableModel::setImportOptions(const CsvImportOptions& options) {
    m_importOptions = options;
    finish("set-import-options");
}

void TableModel::cancelImport() {
    m_pendingImport.reset();
    finish("cancel-import");
}

TableGrid TableModel::importPreview(int rowCount) const {
    if (!m_pendingImport) {
        return {};
    }
    // A text the table cannot hold, or memory cannot, shows no preview; Import then says why.
    std::optional<TableGrid> preview;
    // The parser gets the same options and column names as the real import, so the preview shows
    // what applyImport() would produce.
    try {
        // Only the rows shown are kept: a large file's preview stays quick on every option change.
        preview = parseCsvTable(m_pendingImport->content, m_importOptions, columnNamer(), rowCount);
    } catch (const std::bad_alloc&) {
        return {};
    }
    if (!preview) {
        return {};
    }
    if (preview->rows.size() > rowCount) {
        preview->rows.resize(rowCount);
    }
    for (TableRow& row : preview->rows) {
        // Every preview row gets the width of the header: under 3 headers, a row of 2 cells gains
        // an empty one and a row of 5 loses two.
        row.edit([&preview](QStringList& cells) { cells.resize(preview->headers.size()); });
    }
    return std::move(*preview);
}

void TableModel::applyImport() {
    if (!m_pendingImport) {
        return;
    }
    // The pending import is taken out before it is read, so a refused file is no longer pending
    // either and has to be chosen again.
    const CsvFile file = *std::exchange(m_pendingImport, std::nullopt);
    // Reading a large text is where memory can run out: that fails the import, never the program, and
    // the table stays as it was.
    std::optional<TableGrid> grid;
    // Null means success. Otherwise it is the key of the status text: one for a table the parser
    // turns down, another for memory running out.
    const char* refusal = nullptr;
    try {
        grid = parseCsvTable(file.content, m_importOptions, columnNamer());
        refusal = grid ? nullptr : textKey("table.status.tooLarge");
    } catch (const std::bad_alloc&) {
        refusal = textKey("error.importCsv");
    }
    if (refusal) {
        qWarning("Unable to import the CSV file.");
        m_statusKey = QString::fromLatin1(refusal);
        finish("apply-import");
        return;
    }
    // Nothing has been changed up to here, which is why a refusal can simply return. The step is
    // pushed before the generation goes up: a table of generation 3 stays 3 in its step while the
    // import becomes 4, so saving the import leaves the old step's path alone.
    pushUndo();
    ++m_fileGeneration;
    m_document.path = file.path;
    m_document.fileName = file.name;
    m_document.separator = m_importOptions.separator;
    m_document.encoding = file.encoding;
    // Not dirty, because the grid has just been read from the file that is now its path.
    replaceGrid(std::move(grid->headers), std::move(grid->rows), false);
    // Sorts, filters and hidden columns were chosen for the previous table and would fall on
    // unrelated columns with the same index.
    clearTableState();
    // Saves write the file back in this encoding; the user learns that the file was not UTF-8.
    m_statusKey = file.encoding == TextEncoding::Windows1252
                      ? QString::fromLatin1(textKey("table.status.readAsWindows1252"))
                      : QString();
    emit scanRequested();
    finish("apply-import");
}

void TableModel::createNew() {
    pushUndo();
    ++m_fileGeneration;
    m_document.path.reset();
    m_document.fileName = TableDocument::defaultFileName;
    // A new table is new text: it is written in UTF-8 until it is imported from somewhere else.
    m_document.encoding = TextEncoding::Utf8;
    // Marked unsaved from the start, because no file holds this table yet.
    replaceGrid({columnName(0)}, {TableRow{QString()}}, true);
    emit fileMatchesCleared();
    clearTableState();
    m_statusKey = QString::fromLatin1(textKey("table.status.new"));
    finish("create-new");
}

void TableModel::openUnsavedTable(const QString& fileName, const QString& content) {
    std::optional<TableGrid> grid;
    // Running out of memory leaves the grid unset, so it ends in the same refusal as a text the
    // parser turns down, and the table stays as it was.
    try {
        grid = parseCsvTable(content, CsvImportOptions(), columnNamer());
    } catch (const std::bad_alloc&) {
    }
    if (!grid) {
        m_statusKey = QString::fromLatin1(textKey("error.importCsv"));
        finish("open-unsaved-table");
        return;
    }
    pushUndo();
    ++m_fileGeneration;
    m_document.path.reset();
    m_document.fileName = fileName;
    m_document.separator = u';';
    m_document.encoding = TextEncoding::Utf8;
    // The content comes without a path, so it is unsaved until a save gives it one.
    replaceGrid(std::move(grid->headers), std::move(grid->rows), true);
    clearTableState();
    m_statusKey.clear();
    emit scanRequested();
    finish("open-unsaved-table");
}

void TableModel::markSaved(const QString& path, TextEncoding encoding, const QString& statusKey,
                           quint64 savedRevision) {
    // Compares with the revision that was written: if the save began at 7 and a cell edit made it
    // 8, the edit is not in the file and the table stays dirty. This has to precede the increment
    // below, which would make the two differ after every save.
    m_document.dirty = m_revision != savedRevision;
    m_document.path = path;
    // Either kind of slash ends the folder part, whichever comes last. Without one the result is
    // -1, and the name is the whole path.
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    m_document.fileName = path.mid(slash + 1);
    m_document.encoding = encoding;
    for (TableSnapshot& step : m_undoStack) {
        if (step.fileGeneration == m_fileGeneration) {
            step.path = m_document.path;
            step.fileName = m_document.fileName;
            step.encoding = encoding;
        }
    }
    m_statusKey = statusKey;
    ++m_revision;
    finish("mark-saved");
}

void TableModel::setStatusKey(const QString& key) {
    m_statusKey = key;
    finish("set-status");
}

// ---------------------------------------------------------------------------------------------------
// Cells

void TableModel::setCellText(int row, int column, const QString& text) {
    // A position outside the table is ignored without a signal, and the table does not become
    // dirty.
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) {
        return;
    }
    m_document.rows[row].edit([column, &text](QStringList& cells) {
        // A row may be stored with fewer cells than there are headers. Writing column 3 of a row
        // with one cell first extends it to four.
        if (cells.size() <= column) {
            cells.resize(column + 1);
        }
        cells[column] = text;
    });
    m_document.dirty = true;
    // Only this cell's entries are refreshed, which spares the keys of all other rows and columns.
    // Both row orders still go, as the new text may change the row's place or whether a filter
    // shows it.
    m_sortKeys.updateCell(row, column, text);
    m_columnValues.updateCell(row, column, text);
    m_sorted.reset();
    m_displayed.reset();
    ++m_revision;
    finish("set-cell");
}

void TableModel::setHeaderText(int column, const QString& text) {
    if (column < 0 || column >= columnCount()) {
        return;
    }
    m_document.headers[column] = text;
    m_document.dirty = true;
    // Row orders do not depend on header texts, so no derived value is dropped, but a save in
    // progress must notice the edit.
    ++m_revision;
    finish("set-header");
}

void TableModel::clearSelectedCells() {
    QList<TableCell> cells;
    if (m_selection.range) {
        const QList<int>& order = displayedRowOrder();
        const QList<int> columns = visibleColumns();
        const auto [from, to] = *m_selection.range;
        // The corners are looked up in display order, so rows hidden between them keep their
        // texts: with rows shown as 4, 1, 7 and corners in 4 and 7, row 1 is cleared and rows 5
        // and 6 are not.
        const qsizetype row1 = order.indexOf(from.row);
        const qsizetype row2 = order.indexOf(to.row);
        const qsizetype column1 = columns.indexOf(from.column);
        const qsizetype column2 = columns.indexOf(to.column);
        if (row1 >= 0 && row2 >= 0 && column1 >= 0 && column2 >= 0) {
            for (qsizetype r = std::min(row1, row2); r <= std::max(row1, row2); ++r) {
                for (qsizetype c = std::min(column1, column2); c <= std::max(column1, column2); ++c) {
                    cells.append({order[r], columns[c]});
                }
            }
        } else {
            // A corner that a filter or a hidden column took out of sight has no display position: the
            // plain index interval between the corners is cleared rather than nothing, silently.
            for (int r = std::min(from.row, to.row); r <= std::max(from.row, to.row); ++r) {
                for (int c = std::min(from.column, to.column); c <= std::max(from.column, to.column); ++c) {
                    cells.append({r, c});
                }
            }
        }
    } else {
        cells.append(m_selection.active);
    }
    // The undo step waits for the first row that really has text to clear. Clearing empty cells
    // thus adds no step and does not mark the table as changed.
    bool snapshotTaken = false;
    bool matchingTextCleared = false;
    // The cells come row by row: each row is rebuilt once, with all of its cleared cells.
    for (qsizetype first = 0; first < cells.size();) {
        const int row = cells[first].row;
        qsizetype end = first;
        bool anyText = false;
        for (; end < cells.size() && cells[end].row == row; ++end) {
            // The row check comes first because the selection may point outside the table; such
            // cells are passed over.
            anyText = anyText || (row >= 0 && row < rowCount() &&
                                  !cellText(m_document.rows[row], cells[end].column).isEmpty());
        }
        if (anyText) {
            if (!snapshotTaken) {
                pushUndo();
                snapshotTaken = true;
            }
            m_document.rows[row].edit([&](QStringList& texts) {
                for (qsizetype k = first; k < end; ++k) {
                    const int column = cells[k].column;
                    // The row's own cell count is the limit here: a short row has nothing stored,
                    // and so nothing to clear, in its later columns.
                    if (column >= 0 && column < texts.size() && !texts[column].isEmpty()) {
                        texts[column].clear();
                        matchingTextCleared = matchingTextCleared || m_matchingColumn == column;
                    }
                }
            });
        }
        first = end;
    }
    if (!snapshotTaken) {
        return;
    }
    m_document.dirty = true;
    gridChanged();
    // File matches need a new scan only when the column they are read from lost a text.
    if (matchingTextCleared) {
        emit scanRequested();
    }
    finish("clear-cells");
}

void TableModel::applyFill(const FillPlan& plan) {
    // The plan speaks in display positions, which these two lists translate into stored rows and
    // columns. Its ranges include their last row and column, and a plan that does not fit the
    // present view, or whose source lies outside its area, is dropped before an undo step is
    // taken.
    const QList<int> order = displayedRowOrder();
    const QList<int> columns = visibleColumns();
    const DisplayRange& area = plan.area;
    if (area.firstRow < 0 || area.lastRow >= order.size() || area.firstColumn < 0 ||
        area.lastColumn >= columns.size() || !area.contains(plan.source.firstRow, plan.source.firstColumn) ||
        !area.contains(plan.source.lastRow, plan.source.lastColumn)) {
        return;
    }
    pushUndo();
    // Sources are read from the table as it was: every copied value is an original one.
    const TableRows before = m_document.rows;
    for (int r = area.firstRow; r <= area.lastRow; ++r) {
        // The source is a block: a row it spans from end to end has nothing to fill.
        if (plan.source.contains(r, area.firstColumn) && plan.source.contains(r, area.lastColumn)) {
            continue;
        }
        m_document.rows[order[r]].edit([&](QStringList& target) {
            for (int c = area.firstColumn; c <= area.lastColumn; ++c) {
                if (plan.source.contains(r, c)) {
                    continue;
                }
                // A vertical fill takes its text from another row of the same column, a horizontal
                // one from another column of the same row.
                const int sourceRow =
                    plan.vertical ? fillSourcePosition(r, plan.source.firstRow, plan.source.lastRow) : r;
                const int sourceColumn =
                    plan.vertical ? c
                                  : fillSourcePosition(c, plan.source.firstColumn, plan.source.lastColumn);
                if (target.size() <= columns[c]) {
                    target.resize(columns[c] + 1);
                }
                // Both sides go through the display order, so a fill in a sorted or filtered table
                // copies between the rows as they are seen.
                target[columns[c]] = cellText(before[order[sourceRow]], columns[sourceColumn]).toString();
            }
        });
    }
    m_document.dirty = true;
    gridChanged();
    finish("fill");
}

// ---------------------------------------------------------------------------------------------------

void TableModel::gridChanged() {
    // For changed texts: everything derived is dropped. The sort keys need the explicit clear
    // because their cache notices only a different number of rows, not other texts in the same
    // number.
    m_sortKeys.clear();
    m_columnValues.clear();
    m_sorted.reset();
    m_displayed.reset();
    ++m_revision;
}

void TableModel::viewChanged() {
    // For changed sort keys or a reset view: the texts are the same, so the next sort reuses the
    // known ranks.
    m_sorted.reset();
    m_displayed.reset();
}

void TableModel::filtersChanged() {
    // For changed filters alone: the sorted order remains valid, because filters only pick rows
    // from it.
    m_displayed.reset();
}

void TableModel::finish(const char* type) {
    // Directly connected listeners run before this returns and read the model, so it has to be the
    // last step of a change.
    emit changed(QString::fromLatin1(type));
}

} // namespace kolibra
