#pragma once

#include <QAbstractListModel>

namespace kolibra {

class Explorer;

/**
 * The explorer's lines as a list model, so that an item view draws only the rows in sight. Rows follow
 * the explorer's lines; the display role is the node's name.
 */
class ExplorerLinesModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        DepthRole = Qt::UserRole + 1,
        DirectoryRole,
        ExpandedRole,
        /** Children shown under the directory (kept children while searching). */
        ChildCountRole,
        PathRole,
        /** The line of the open file. */
        OpenFileRole,
    };

    explicit ExplorerLinesModel(Explorer& explorer, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    Explorer& m_explorer;
};

} // namespace kolibra
