/*
 * Shows the displayed rows and visible columns of the table to Qt item views through a stored
 * layout that maps item positions to stored cells. Changes of the table arrive as type names and
 * end in nothing, a notice about items or headers, or a reload of the layout. Texts are not copied
 * here: data() reads them from the document on each request, so the layout's row indices have to
 * match the document's rows.
 */
#include "table/TableItemModel.h"

#include "shell/Translator.h"
#include "table/FileMatching.h"
#include "table/TableModel.h"

#include <QPoint>

namespace kolibra {

TableItemModel::TableItemModel(TableModel& table, const FileMatcher& matches, QObject* parent)
    : QAbstractTableModel(parent), m_table(table), m_matches(matches) {
    connect(&m_table, &TableModel::changed, this, &TableItemModel::tableChanged);
    connect(&m_matches, &FileMatcher::changed, this, [this] {
        // An empty layout has no first or last item to name in the signal.
        if (!m_layout.rows.isEmpty() && !m_layout.columns.isEmpty()) {
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        }
    });
    reload();
}

void TableItemModel::tableChanged(const QString& type) {
    // Selection, menus and the status line do not change what the items hold.
    if (type == u"set-selection" || type == u"set-overlays" || type == u"set-status" ||
        type == u"set-pending-import" || type == u"set-import-options" || type == u"cancel-import" ||
        type == u"mark-saved") {
        return;
    }
    // Under a sort or filter the edited row may move or disappear, so that case goes on to the
    // full reload.
    if (type == u"set-cell" && m_table.view().sort.isEmpty() && m_table.view().filters.empty()) {
        // An edit in place: the rows stay where they are, and the open editor with them.
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        return;
    }
    if (type == u"set-header" || type == u"set-column-width") {
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
        return;
    }
    // A type not named above also lands here, so a new kind of change is shown correctly, at the
    // cost of a reset.
    reload();
}

void TableItemModel::reload() {
    // The layout may change only between the two reset calls: views drop their old indexes there,
    // which would otherwise point at other cells.
    beginResetModel();
    m_layout.rows = m_table.displayedRowOrder();
    m_layout.columns = m_table.visibleColumns();
    endResetModel();
}

int TableItemModel::rowCount(const QModelIndex& parent) const {
    // Items have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : int(m_layout.rows.size());
}

int TableItemModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_layout.columns.size());
}

QModelIndex TableItemModel::indexOf(TableCell cell) const {
    const auto position = displayPosition(m_layout, cell);
    // A cell that is filtered out or in a hidden column has no position and gives an invalid
    // index.
    return position ? index(position->first, position->second) : QModelIndex();
}

TableCell TableItemModel::cellAt(const QModelIndex& index) const {
    // An invalid index reads as stored cell 0, 0, so callers check validity first, as data() does.
    return {m_layout.rows.value(index.row(), 0), m_layout.columns.value(index.column(), 0)};
}

QVariant TableItemModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) {
        return {};
    }
    const TableCell cell = cellAt(index);
    const QString text = cellText(m_table.document().rows[cell.row], cell.column).toString();
    switch (role) {
    case Qt::DisplayRole:
        // Only display reads are counted; the other roles would blur how many items the view
        // draws.
        ++m_itemsRead;
        return text;
    case Qt::EditRole:
        return text;
    case storedCellRole:
        return QPoint(cell.column, cell.row);
    case matchPathRole:
    case matchNameRole:
    case Qt::AccessibleDescriptionRole: {
        const FileEntry* match = m_matches.matchFor(text);
        if (!match) {
            return {};
        }
        if (role == Qt::AccessibleDescriptionRole) {
            // What the cell's open button does, for screen readers as for its tooltip.
            return translate(m_table.language(), u"table.openAudioFile",
                             {{QStringLiteral("name"), match->name}});
        }
        return role == matchPathRole ? match->path : match->name;
    }
    default:
        return {};
    }
}

QVariant TableItemModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Vertical) {
        // Rows are numbered by stored position, so a row keeps its number under sorts and filters:
        // stored row 4 shows 5 wherever it stands.
        return role == Qt::DisplayRole && section < rowCount() ? QVariant(m_layout.rows[section] + 1)
                                                               : QVariant();
    }
    if (section < 0 || section >= columnCount()) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        return columnLetters(m_layout.columns[section]);
    case headerTextRole:
        return m_table.shownHeader(m_layout.columns[section]);
    default:
        return {};
    }
}

Qt::ItemFlags TableItemModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsEditable : Qt::NoItemFlags;
}

} // namespace kolibra
