/*
 * Presents the explorer's current lines as a flat list. It holds no copy: rowCount and data read
 * the explorer directly, and its signals tell views when to read again. A row leads to a line, and
 * the line's node index leads to the name and path.
 */
#include "shell/ExplorerLinesModel.h"

#include "shell/Explorer.h"

namespace kolibra {

ExplorerLinesModel::ExplorerLinesModel(Explorer& explorer, QObject* parent)
    : QAbstractListModel(parent), m_explorer(explorer) {
    // A fold or a search can change most rows at once: a reset is as cheap as any finer signal here.
    connect(&explorer, &Explorer::linesChanged, this, [this] {
        beginResetModel();
        endResetModel();
    });
    connect(&explorer, &Explorer::openFileChanged, this, [this] {
        // Without rows, index(-1) would be invalid. The signal names neither the old nor the new
        // file, so the whole range is announced, limited to the one role that changed.
        if (rowCount() > 0) {
            emit dataChanged(index(0), index(rowCount() - 1), {OpenFileRole});
        }
    });
}

int ExplorerLinesModel::rowCount(const QModelIndex& parent) const {
    // List rows have no children, so a valid parent has zero rows.
    return parent.isValid() ? 0 : int(m_explorer.lines().size());
}

QVariant ExplorerLinesModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) ||
        !m_explorer.tree()) {
        return {};
    }
    const ExplorerLine& line = m_explorer.lines()[std::size_t(index.row())];
    // Row and node index part once something is folded: if node 1 is folded and its subtree ends
    // at 5, row 2 shows node 5.
    const ExplorerNode& node = m_explorer.tree()->nodes()[std::size_t(line.node)];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return role == Qt::DisplayRole ? node.name : node.path;
    case DepthRole:
        return line.depth;
    case DirectoryRole:
        return node.directory;
    case ExpandedRole:
        return line.expanded;
    case ChildCountRole:
        // Without a search this is the full child count, even for a folded directory.
        return line.shownChildren;
    case PathRole:
        return node.path;
    case OpenFileRole:
        // Directories never match, and neither does an empty open path.
        return !node.directory && !m_explorer.openFilePath().isEmpty() &&
               node.path == m_explorer.openFilePath();
    default:
        return {};
    }
}

QHash<int, QByteArray> ExplorerLinesModel::roleNames() const {
    // Starts from the base roles so that the display and tooltip names remain available.
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert({{DepthRole, "depth"},
                  {DirectoryRole, "directory"},
                  {ExpandedRole, "expanded"},
                  {ChildCountRole, "childCount"},
                  {PathRole, "path"},
                  {OpenFileRole, "openFile"}});
    return names;
}

} // namespace kolibra
