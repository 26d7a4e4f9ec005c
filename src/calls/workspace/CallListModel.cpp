/*
 * Serves the result of a detection as a read-only table. The rows are built once, when a new
 * result is set, so data() only looks up text; the headers are kept apart from them and change
 * with the language. The file name is column 0 of the built rows but is not shown, so a column
 * here lies one further right in its row.
 */
#include "calls/workspace/CallListModel.h"

#include "calls/CallTable.h"

namespace kolibra {

CallListModel::CallListModel(QObject* parent) : QAbstractTableModel(parent) {
    setLanguage(defaultLanguage);
}

void CallListModel::setCalls(std::shared_ptr<const CallDetectionResult> detection) {
    // Compares pointers: setting the same result again avoids a reset, which would clear the
    // selection of an attached view.
    if (detection == m_detection) {
        return;
    }
    beginResetModel();
    m_detection = std::move(detection);
    // The file name can stay empty, as data() never reads that column.
    m_rows = m_detection ? callTableRows(QString(), m_detection->calls) : TableRows();
    endResetModel();
}

void CallListModel::setLanguage(Language language) {
    const QStringList headers = callTableHeaders(language).mid(1);
    if (headers != m_headers) {
        m_headers = headers;
        emit headerDataChanged(Qt::Horizontal, 0, int(m_headers.size()) - 1);
    }
}

const Call* CallListModel::call(int row) const {
    return m_detection && row >= 0 && row < int(m_detection->calls.size())
               ? &m_detection->calls[std::size_t(row)]
               : nullptr;
}

int CallListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int CallListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_headers.size());
}

QVariant CallListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size()) {
        return {};
    }
    if (role == Qt::TextAlignmentRole) {
        return int(Qt::AlignRight | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    // Steps over the file name, as mid(1) does for the headers: column 0 here is cell 1.
    return cellText(m_rows[index.row()], index.column() + 1).toString();
}

QVariant CallListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 ||
        section >= m_headers.size()) {
        return {};
    }
    return m_headers[section];
}

} // namespace kolibra
