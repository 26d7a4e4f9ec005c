/*
 * Shows the table in a Qt table view and runs the editing of cells and header texts. Sections
 * pressed in the headers are turned into stored rows and columns through the item model's layout
 * before anything is selected. Typed text goes to the table at each change, so ending an edit only
 * closes its field, while Escape writes back the text kept from the start. The cell and header
 * fields share one edit session, so opening one closes the other first. Changes come back through
 * the table's changed signal, which works out the selected block again and repaints.
 */
#include "table/ui/SheetView.h"

#include "table/TableItemModel.h"
#include "table/TableModel.h"
#include "table/ui/SheetDelegate.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCompleter>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

namespace kolibra {

// Each field is a child of the area it lies over, so the cell field is placed in viewport
// coordinates and the header field in those of the column header.
SheetView::SheetView(TableModel& table, TableItemModel& items, QWidget* parent)
    : QTableView(parent), m_table(table), m_items(items),
      m_columnHeader(new SheetColumnHeader(table, items, this)),
      m_rowHeader(new SheetRowHeader(table, items, this)), m_editor(new QLineEdit(viewport())),
      m_headerEditor(new QLineEdit(m_columnHeader)) {
    setModel(&m_items);
    setHorizontalHeader(m_columnHeader);
    setVerticalHeader(m_rowHeader);
    setItemDelegate(new SheetDelegate(m_table, *this));
    // Qt's own editing, selection and Tab navigation are off: the selection lives in the table,
    // and the fields and keys are handled by this class.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setShowGrid(false);
    setWordWrap(false);
    setTabKeyNavigation(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_editor->hide();
    m_headerEditor->hide();
    m_editor->installEventFilter(this);
    m_headerEditor->installEventFilter(this);
    connect(m_editor, &QLineEdit::textEdited, this, &SheetView::editorTextChanged);
    connect(m_headerEditor, &QLineEdit::textEdited, this, &SheetView::headerTextChanged);
    connect(m_columnHeader, &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        // The signal comes for a drag of a column edge and for applyColumnWidths alike. The flag
        // keeps widths just read from the table from being written back to it.
        if (!m_syncingWidths) {
            m_table.setColumnWidth(m_items.layout().columns.value(section), size);
        }
        placeEditors();
    });
    connect(m_columnHeader, &SheetColumnHeader::headerTextPressed, this, &SheetView::startHeaderEditing);
    connect(m_columnHeader, &SheetColumnHeader::letterPressed, this, [this](const HeaderPress& press) {
        endEditing();
        const int column = m_items.layout().columns.value(press.section);
        // A Shift press works from the last column pressed without Shift. It leaves m_anchor
        // alone, so several Shift presses in a row all start from that same column.
        select(pressColumnLetter(m_table.selection(), m_items.layout(), column,
                                 {press.shift, press.ctrl, anchorOf(false)}));
        if (!press.shift) {
            m_anchor = {false, column};
        }
    });
    connect(m_rowHeader, &SheetRowHeader::rowPressed, this, [this](const HeaderPress& press) {
        endEditing();
        const int row = m_items.layout().rows.value(press.section);
        select(pressRowNumber(m_table.selection(), m_items.layout(), row,
                              {press.shift, press.ctrl, anchorOf(true)}));
        if (!press.shift) {
            m_anchor = {true, row};
        }
    });
    connect(m_rowHeader, &SheetRowHeader::rowDragged, this, [this](int section) {
        // A drag over the row numbers counts as a Shift press from the row where it began, so the
        // selection grows and shrinks with the pointer.
        select(pressRowNumber(m_table.selection(), m_items.layout(), m_items.layout().rows.value(section),
                              {true, false, anchorOf(true)}));
    });
    // Sections that are new to the header start at its default size and need the table's widths.
    connect(m_columnHeader, &QHeaderView::sectionCountChanged, this, &SheetView::applyColumnWidths);
    // A reset can change which rows and columns are displayed, so whatever was worked out from the
    // layout is worked out again.
    connect(&m_items, &QAbstractItemModel::modelReset, this, [this] {
        applyColumnWidths();
        m_block = selectedBlock(m_items.layout(), m_table.selection());
        placeEditors();
    });
    connect(&m_table, &TableModel::changed, this, &SheetView::tableChanged);
    // The corner cell selects every displayed row and visible column, in the table's own selection.
    if (auto* corner = findChild<QAbstractButton*>()) {
        // Drops the view's own connection, which would call Qt's selectAll.
        corner->disconnect();
        connect(corner, &QAbstractButton::clicked, this, [this] {
            endEditing();
            m_table.setSelection(selectEverything(m_table.selection(), m_items.layout()));
        });
    }
    applyColumnWidths();
}

// One anchor serves rows and columns, with a flag that tells which it is. After a press on row 4,
// anchorOf(true) gives 4 and anchorOf(false) gives nothing, so a row number is not taken for a
// column.
std::optional<int> SheetView::anchorOf(bool rows) const {
    return m_anchor.first == rows ? std::optional(m_anchor.second) : std::nullopt;
}

void SheetView::setDark(bool dark) {
    m_dark = dark;
    // The space beyond the last row and column takes the sheet's colours, not the application's.
    const SheetColours colours = sheetColours(dark);
    setStyleSheet(QStringLiteral("QTableView { background: %1; border: none; }"
                                 "QHeaderView { background: %2; border: none; }"
                                 "QTableCornerButton::section { background: %2; border: 1px solid %3; }")
                      .arg(colours.base.name(), colours.header.name(), colours.grid.name()));
    m_columnHeader->setDark(dark);
    m_rowHeader->setDark(dark);
    viewport()->update();
    m_columnHeader->viewport()->update();
    m_rowHeader->viewport()->update();
}

void SheetView::tableChanged(const QString& type) {
    // The selection is part of the table, so the block kept for the outline and fill handle is
    // refreshed on each change.
    m_block = selectedBlock(m_items.layout(), m_table.selection());
    if (type == u"set-column-width") {
        applyColumnWidths();
    }
    if (type == u"undo" || type == u"apply-import" || type == u"create-new") {
        // The table under the fields changed: their texts no longer belong to it.
        m_edit.end();
        // Cleared before the field is hidden: hiding it takes the focus away, and eventFilter must
        // then find no edit to end.
        m_editingCell.reset();
        m_editor->hide();
        endHeaderEditing();
    }
    viewport()->update();
    m_columnHeader->viewport()->update();
    m_rowHeader->viewport()->update();
}

// Widths are stored per table column, while sections count only the displayed ones. With columns 0
// and 2 displayed, section 1 takes the width of column 2. A column without a stored width gets
// 160.
void SheetView::applyColumnWidths() {
    m_syncingWidths = true;
    const QList<int>& columns = m_items.layout().columns;
    for (int section = 0; section < columns.size(); ++section) {
        const int width =
            m_table.view().columnWidths.value(columns[section], TableViewState::defaultColumnWidth);
        if (m_columnHeader->sectionSize(section) != width) {
            m_columnHeader->resizeSection(section, width);
        }
    }
    m_syncingWidths = false;
}

// Scrolls to the active cell as well; a cell that is not displayed has no valid index and leaves
// the view where it is.
void SheetView::select(const TableSelection& selection) {
    m_table.setSelection(selection);
    if (const QModelIndex index = m_items.indexOf(selection.active); index.isValid()) {
        scrollTo(index);
    }
}

// Presses, double clicks and the tooltip all test against this rectangle, so a change here moves
// the button for all of them.
QRect SheetView::openButtonRect(const QRect& cell) {
    return {cell.left() + 2, cell.top(), openButtonWidth, cell.height()};
}

// A square around the bottom right corner of the block's last cell. It is invalid when there is no
// block or that cell is not displayed, and paintEvent then draws no handle.
QRect SheetView::fillHandleRect() const {
    if (!m_block) {
        return {};
    }
    const QRect last = visualRect(m_items.index(m_block->lastRow, m_block->lastColumn));
    if (!last.isValid()) {
        return {};
    }
    return {last.right() - fillHandleSize / 2, last.bottom() - fillHandleSize / 2, fillHandleSize,
            fillHandleSize};
}

bool SheetView::isEditing() const {
    return m_editingCell.has_value() || m_editingHeader.has_value();
}

void SheetView::startEditing(TableCell cell, const std::optional<QString>& typed) {
    // Must come before begin, since closing the header field ends the session that both fields
    // share.
    endHeaderEditing();
    const QModelIndex index = m_items.indexOf(cell);
    if (!index.isValid()) {
        return;
    }
    // A row index out of range yields an empty row, and so an empty text.
    const QString original = cellText(m_table.document().rows.value(cell.row), cell.column).toString();
    // The undo step is pushed here, before the first change of the text, and not for each key
    // typed in editorTextChanged.
    if (m_edit.begin(EditSession::cellKey(cell), original)) {
        m_table.pushUndo();
    }
    m_editingCell = cell;
    m_clickToEdit.reset();
    if (!isSoleSelection(m_table.selection(), cell)) {
        m_table.setSelection(soleCell(cell));
    }
    scrollTo(index);
    // Picking a value already used in the column is as quick as typing it.
    auto* completer = new QCompleter(m_table.columnValues(cell.column), m_editor);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setFilterMode(Qt::MatchContains);
    delete m_editor->completer();
    m_editor->setCompleter(completer);
    // Installed after the completer's own filter, so it sees the list's keys first.
    completer->popup()->installEventFilter(this);
    if (typed) {
        m_editor->setText(*typed);
        // setText does not emit textEdited, so the first character has to be passed on by hand.
        editorTextChanged(*typed);
        // Puts the cursor behind the character without selecting it, so the next key adds to it.
        // In the other branch the whole text is selected, and the next key replaces it.
        m_editor->end(false);
    } else {
        m_editor->setText(original);
        m_editor->selectAll();
    }
    placeEditors();
    m_editor->show();
    m_editor->setFocus();
}

// Closes whichever field is open. There is nothing to save, since each change has already gone to
// the table.
void SheetView::endEditing() {
    endHeaderEditing();
    if (!m_editingCell) {
        return;
    }
    // Cleared first, so that the focus loss caused by hiding the field does not lead back here
    // through eventFilter.
    m_editingCell.reset();
    m_edit.end();
    m_editor->hide();
    // Gives the keys back to the sheet, so that the arrows move the active cell again.
    setFocus();
    viewport()->update();
}

void SheetView::editorTextChanged(const QString& text) {
    if (m_editingCell) {
        m_table.setCellText(m_editingCell->row, m_editingCell->column, text);
    }
}

void SheetView::startHeaderEditing(int section) {
    endEditing();
    // The default -1 tells an unknown section from column 0.
    const int column = m_items.layout().columns.value(section, -1);
    if (column < 0) {
        return;
    }
    const QString original = m_table.document().headers.value(column);
    if (m_edit.begin(EditSession::headerKey(column), original)) {
        m_table.pushUndo();
    }
    // Holds the displayed section, unlike m_editingCell, which is in stored coordinates. The
    // column is therefore looked up in the layout each time it is needed.
    m_editingHeader = section;
    m_headerEditor->setPlaceholderText(m_table.columnName(column));
    m_headerEditor->setText(original);
    m_headerEditor->selectAll();
    placeEditors();
    m_headerEditor->show();
    m_headerEditor->setFocus();
}

void SheetView::headerTextChanged(const QString& text) {
    if (m_editingHeader) {
        m_table.setHeaderText(m_items.layout().columns.value(*m_editingHeader), text);
    }
}

void SheetView::endHeaderEditing() {
    // This return matters: startEditing and endEditing call here with no header edit open, and
    // going on would end a cell's session and take the focus from its field.
    if (!m_editingHeader) {
        return;
    }
    m_editingHeader.reset();
    m_edit.end();
    m_headerEditor->hide();
    setFocus();
}

// Has to run again whenever cells move under the fields, as on scrolling, column resizing and a
// model reset.
void SheetView::placeEditors() {
    if (m_editingCell) {
        // A cell that a filter hides while it is typed in keeps its field where it was, so the text stays in
        // sight until the edit ends.
        const QRect rect = visualRect(m_items.indexOf(*m_editingCell));
        if (rect.isValid()) {
            m_editor->setGeometry(rect);
        }
    }
    if (m_editingHeader) {
        m_headerEditor->setGeometry(m_columnHeader->headerTextRect(*m_editingHeader));
    }
}

bool SheetView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        // The open button says which recording it opens: a bare "rec03" may have found rec03.wav anywhere.
        const auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        // The role is null for a cell with no match, which gets the default handling like the rest
        // of the viewport.
        if (index.isValid() && !index.data(TableItemModel::matchPathRole).isNull() &&
            openButtonRect(visualRect(index)).contains(help->pos())) {
            QToolTip::showText(help->globalPos(), openButtonText(index), viewport());
            return true;
        }
    }
    return QTableView::viewportEvent(event);
}

QString SheetView::openButtonText(const QModelIndex& index) const {
    return index.data(Qt::AccessibleDescriptionRole).toString();
}

void SheetView::scrollContentsBy(int dx, int dy) {
    // The base class goes first, as it moves the header offsets from which the fields' places are
    // worked out.
    QTableView::scrollContentsBy(dx, dy);
    placeEditors();
}

// Ends an open edit even when there is nowhere to move. Without a result from moveActiveCell the
// selection stays as it is.
void SheetView::moveBy(int rowStep, int columnStep, bool wrap) {
    endEditing();
    if (const auto moved = moveActiveCell(m_table.selection(), m_items.layout(), rowStep, columnStep, wrap)) {
        select(*moved);
    }
}

// A fill in progress is dropped without being applied, unlike on a release or when the window
// loses focus.
void SheetView::dropPointerState() {
    endEditing();
    m_clickToEdit.reset();
    endDrags();
}

// Returns true when the key was used here, and eventFilter then keeps it from the field.
bool SheetView::editorKey(QKeyEvent* event) {
    const bool header = m_editingHeader.has_value();
    switch (event->key()) {
    case Qt::Key_Escape: {
        // The table already holds what was typed, so cancelling means writing the starting text
        // back. It has to be read before endEditing closes the session.
        const QString original = m_edit.original();
        if (header) {
            m_table.setHeaderText(m_items.layout().columns.value(*m_editingHeader), original);
        } else if (m_editingCell) {
            m_table.setCellText(m_editingCell->row, m_editingCell->column, original);
        }
        endEditing();
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (header) {
            endEditing();
        } else {
            // No endEditing is needed here, since moveBy calls it before it moves.
            moveBy(1, 0, false);
        }
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (header) {
            // Left to the field, Tab moves the focus in Qt's usual way, and the FocusOut that
            // follows ends the header edit.
            return false;
        }
        // Only Tab without Shift steps forward; Backtab and Shift+Tab both give -1.
        moveBy(0, event->key() == Qt::Key_Tab && !event->modifiers().testFlag(Qt::ShiftModifier) ? 1 : -1,
               true);
        return true;
    default:
        return false;
    }
}

bool SheetView::completionKey(QKeyEvent* event) {
    // The completer sends the keys of its open list to the field past the field's filters: Tab would move
    // the focus out of the sheet and Enter would only close the list. They end the edit as in the field,
    // with the value picked in the list, if any.
    const int key = event->key();
    if (key != Qt::Key_Tab && key != Qt::Key_Backtab && key != Qt::Key_Return && key != Qt::Key_Enter) {
        return false;
    }
    QCompleter* completer = m_editor->completer();
    const QModelIndex picked = completer->popup()->currentIndex();
    // Valid only when an entry is highlighted in the list; otherwise the typed text stands.
    if (picked.isValid()) {
        const QString text = picked.data(completer->completionRole()).toString();
        m_editor->setText(text);
        // As in startEditing, setText emits no textEdited, so the picked text would not reach the
        // table without this call.
        editorTextChanged(text);
    }
    // Closed before the edit ends, so that the list does not stay open over the next cell.
    completer->popup()->hide();
    return editorKey(event);
}

bool SheetView::eventFilter(QObject* watched, QEvent* event) {
    // The field has no completer until the first cell edit, so that is tested before its popup is
    // asked for.
    if (m_editingCell && m_editor->completer() && watched == m_editor->completer()->popup() &&
        event->type() == QEvent::KeyPress && completionKey(static_cast<QKeyEvent*>(event))) {
        return true;
    }
    if (watched == m_editor || watched == m_headerEditor) {
        if (event->type() == QEvent::KeyPress && editorKey(static_cast<QKeyEvent*>(event))) {
            return true;
        }
        // The completion list taking the focus is no reason to end the edit, hence the test for
        // PopupFocusReason.
        if (event->type() == QEvent::FocusOut &&
            static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
            // Leaving the field ends the edit and keeps its text.
            if ((watched == m_editor && m_editingCell) || (watched == m_headerEditor && m_editingHeader)) {
                endEditing();
            }
        }
    }
    // FocusOut is passed on even after it has ended an edit, so the field still handles its own
    // loss of focus.
    return QTableView::eventFilter(watched, event);
}

} // namespace kolibra
