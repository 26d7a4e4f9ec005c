#pragma once

#include "host/HostRecords.h"
#include "shell/Language.h"
#include "table/ColumnValueCache.h"
#include "table/CsvTable.h"
#include "table/FillPlan.h"
#include "table/SortKeyCache.h"
#include "table/TableCollation.h"
#include "table/TableDocument.h"
#include "table/TableViewState.h"

#include <QList>
#include <QObject>
#include <functional>
#include <optional>

namespace kolibra {

/**
 * The analysis table window's state without its widgets: the table document, how it is shown (widths,
 * hidden columns, filters, sort), the undo history, the pending import and the status message. It
 * changes only through the operations below, on the UI thread, and tells its observers after each one.
 * Sorting and filtering never touch stored rows; they only give the displayed row order.
 */
class TableModel : public QObject {
    Q_OBJECT
public:
    static constexpr int undoLimit = 25;

    explicit TableModel(Language language = defaultLanguage, QObject* parent = nullptr);

    const TableDocument& document() const { return m_document; }
    const TableViewState& view() const { return m_view; }
    const TableSelection& selection() const { return m_selection; }
    const TableOverlays& overlays() const { return m_overlays; }
    const QList<TableSnapshot>& undoStack() const { return m_undoStack; }
    /** The status line's text key (empty: no message). */
    const QString& statusKey() const { return m_statusKey; }
    const std::optional<CsvFile>& pendingImport() const { return m_pendingImport; }
    const CsvImportOptions& importOptions() const { return m_importOptions; }
    /** Counts every change of the document; a save compares it to know whether it saved what is shown. */
    quint64 revision() const { return m_revision; }

    Language language() const { return m_language; }
    /** An untouched single-column table takes the new language's default header. */
    void setLanguage(Language language);
    /** The default name of the column at zero-based `column`: "Column 1", "Colonne 1". */
    QString columnName(int column) const;
    ColumnNamer columnNamer() const;
    /** A column's header as every header shows it: its text, or its default name when that is empty. */
    QString shownHeader(int column) const;

    // Derived values.
    QList<int> visibleColumns() const;
    /** Stored indices of the rows that pass the filters, in sort order (stored order among equals). */
    const QList<int>& displayedRowOrder();
    /** Distinct texts of a column over all stored rows, in the value list's order. */
    QStringList columnValues(int column);
    /** "↑" or "↓" with the key's priority in superscript digits, or "▾" for an unsorted column. */
    QString headerIndicator(int column) const;

    // Grid and history.
    void commitGrid(QStringList headers, TableRows rows, bool dirty = true);
    void pushUndo();
    void undo();
    void resetTableState();

    // Import, new table, save.
    void setPendingImport(CsvFile file);
    void setImportOptions(const CsvImportOptions& options);
    void cancelImport();
    /** The preview of the pending import with the current options: headers and the first rows. */
    TableGrid importPreview(int rowCount = 6) const;
    void applyImport();
    void createNew();
    /**
     * Replaces the table by the CSV text `content` (";" separated, headers first) as a new table named
     * `fileName` that no file holds yet: unsaved, so that closing asks and saving asks where.
     */
    void openUnsavedTable(const QString& fileName, const QString& content);
    /**
     * After a save of the table as it was at `savedRevision`: where it went, in which encoding, and the
     * status message (empty for none). Changes made while the save ran stay marked unsaved.
     */
    void markSaved(const QString& path, TextEncoding encoding, const QString& statusKey,
                   quint64 savedRevision);
    void setStatusKey(const QString& key);

    // Cells.
    void setCellText(int row, int column, const QString& text);
    void setHeaderText(int column, const QString& text);
    void clearSelectedCells();
    void applyFill(const FillPlan& plan);

    // Rows and columns.
    void addRow();
    void insertRow(int index, bool after = false);
    void duplicateRows(QList<int> indices);
    void deleteRows(QList<int> indices);
    void addColumn();
    void insertColumn(int index, bool after = false);
    void duplicateColumns(QList<int> indices);
    void deleteColumns(QList<int> indices);
    void setColumnWidth(int column, int width);

    // Sort, filters, hidden columns.
    void sortColumn(int column, SortDirection direction);
    void clearColumnSort(int column);
    void setColumnFilter(int column, const QString& value, bool allowed);
    void showAllModalities(int column);
    void hideAllColumnValues(int column);
    void hideColumn(int column);
    void toggleColumn(int column, bool visible);

    // Selection and overlays, as the window sets them.
    void setSelection(const TableSelection& selection);
    void setOverlays(const TableOverlays& overlays);
    /** The column recognised as holding file names; clearing text in it asks for a new scan. */
    void setMatchingColumn(std::optional<int> column) { m_matchingColumn = column; }

signals:
    /** After every operation that changed something, with its action type. */
    void changed(const QString& type);
    /** The rows changed in a way that the file matches must be found again. */
    void scanRequested();
    /** A new table: the file matches are forgotten. */
    void fileMatchesCleared();

private:
    int columnCount() const { return int(m_document.headers.size()); }
    QSet<QString> distinctValues(int column);
    int rowCount() const { return int(m_document.rows.size()); }
    void replaceGrid(QStringList headers, TableRows rows, bool dirty);
    void clearTableState();
    void adjustWidths();
    void dropStateBeyond(int columnCount);
    void remapColumnState(const std::function<std::optional<int>(int)>& newIndex);
    void gridChanged();
    /** The sort keys changed: the rows must be sorted again. */
    void viewChanged();
    void filtersChanged();
    /** Every stored row in sort order, before filtering. */
    const QList<int>& sortedRowOrder();
    void finish(const char* type);
    bool isUntouched() const;

    Language m_language;
    TableCollation m_collation;
    SortKeyCache m_sortKeys;
    ColumnValueCache m_columnValues;
    TableDocument m_document;
    TableViewState m_view;
    TableSelection m_selection;
    TableOverlays m_overlays;
    QList<TableSnapshot> m_undoStack;
    QString m_statusKey;
    std::optional<CsvFile> m_pendingImport;
    CsvImportOptions m_importOptions;
    std::optional<int> m_matchingColumn;
    std::optional<QList<int>> m_sorted;
    std::optional<QList<int>> m_displayed;
    quint64 m_revision = 0;
    /** Counts imports and new tables: the steps of one generation share their file (see TableSnapshot). */
    quint64 m_fileGeneration = 0;
};

} // namespace kolibra
