#pragma once

#include "calls/Call.h"
#include "shell/Language.h"
#include "table/TableGrid.h"

#include <QAbstractTableModel>
#include <memory>

namespace kolibra {

/**
 * The rows of the Calls list: the headers and values of the exported table, its file-name column left
 * out (the list belongs to one recording).
 */
class CallListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit CallListModel(QObject* parent = nullptr);

    void setCalls(std::shared_ptr<const CallDetectionResult> detection);
    void setLanguage(Language language);
    const Call* call(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::shared_ptr<const CallDetectionResult> m_detection;
    TableRows m_rows;
    QStringList m_headers;
};

} // namespace kolibra
