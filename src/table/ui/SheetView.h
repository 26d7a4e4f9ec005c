#pragma once

#include "table/FillPlan.h"
#include "table/SheetSelection.h"
#include "table/ui/SheetHeaders.h"

#include <QTableView>
#include <optional>

class QLineEdit;

namespace kolibra {

class TableItemModel;
class TableModel;

/**
 * The sheet: a table view over the displayed rows and visible columns (it draws only the rows in
 * sight), with the spreadsheet's pointer gestures, keyboard moves, in-place editing with one undo step
 * per edit, the fill handle and the open buttons of cells that name a found recording. The selection
 * lives in the table model; this view draws it and changes it only through the selection rules.
 */
class SheetView : public QTableView {
    Q_OBJECT

public:
    static constexpr int openButtonWidth = 22;
    static constexpr int fillHandleSize = 8;

    SheetView(TableModel& table, TableItemModel& items, QWidget* parent = nullptr);

    void setDark(bool dark);
    bool isDark() const { return m_dark; }

    /** Opens the cell's field: with `typed` as its whole text (caret at the end), else the text selected. */
    void startEditing(TableCell cell, const std::optional<QString>& typed = std::nullopt);
    /** Closes the field, keeping its text. */
    void endEditing();
    bool isEditing() const;
    /** Edits a column's header in a field laid over it. */
    void startHeaderEditing(int section);
    /** Moves the active cell by a step in display order and selects it alone. */
    void moveBy(int rowStep, int columnStep, bool wrap);
    int rowsPerPage() const;
    /** Forgets a pending click-to-edit and ends any edit (a press outside the sheet). */
    void dropPointerState();
    /**
     * The sheet's keys (F2, Enter, Delete, Tab, arrows, typing), wherever the window's focus is when no
     * text field has it; says whether the key was the sheet's.
     */
    bool handleKey(const QKeyEvent& event);

    SheetColumnHeader& columnHeader() const { return *m_columnHeader; }
    SheetRowHeader& rowHeader() const { return *m_rowHeader; }
    const std::optional<FillPlan>& fillPreview() const { return m_fillPlan; }
    const std::optional<DisplayRange>& block() const { return m_block; }
    /** The area of the open button in a cell's rectangle. */
    static QRect openButtonRect(const QRect& cell);
    QRect fillHandleRect() const;
    /** The tooltip of a cell's open button: "Open" and the file's name. */
    QString openButtonText(const QModelIndex& index) const;

signals:
    void openFileRequested(const QString& path, const QString& name);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void select(const TableSelection& selection);
    void tableChanged(const QString& type);
    void applyColumnWidths();
    void placeEditors();
    void editorTextChanged(const QString& text);
    void headerTextChanged(const QString& text);
    bool editorKey(QKeyEvent* event);
    /** A key typed while the field's list of known values is open. */
    bool completionKey(QKeyEvent* event);
    void endHeaderEditing();
    void endDrags();
    /** The anchor of Shift spans when it is of the asked kind (rows or columns). */
    std::optional<int> anchorOf(bool rows) const;

    TableModel& m_table;
    TableItemModel& m_items;
    SheetColumnHeader* m_columnHeader;
    SheetRowHeader* m_rowHeader;
    QLineEdit* m_editor;
    QLineEdit* m_headerEditor;
    EditSession m_edit;
    std::optional<TableCell> m_editingCell;
    std::optional<int> m_editingHeader;
    std::optional<TableCell> m_clickToEdit;
    std::optional<TableCell> m_dragAnchor;
    std::optional<DisplayRange> m_fillSource;
    std::optional<FillPlan> m_fillPlan;
    std::optional<DisplayRange> m_block;
    /** Where Shift spans start: a row (true) or a column, by index. */
    std::pair<bool, int> m_anchor{true, 0};
    bool m_dark = false;
    bool m_syncingWidths = false;
};

} // namespace kolibra
