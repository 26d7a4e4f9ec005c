#pragma once

#include <QFuture>
#include <QObject>

namespace kolibra {

class TableFileAccess;
class TableModel;

/**
 * Choosing a table to import and saving the table, through the host. Answers reach the model on the
 * UI thread; a save whose table changed while it ran leaves the newer changes marked unsaved.
 */
class TableFileCommands : public QObject {
    Q_OBJECT
public:
    TableFileCommands(TableModel& model, TableFileAccess& files, QObject* parent = nullptr);

    /** Asks for a table file; a chosen one becomes the pending import. Cancelling or failing changes nothing.
     */
    void chooseCsv();

    /**
     * Writes the table (stored order, every column, the import's separator) in the file's encoding, or
     * in UTF-8 when a character cannot be written in it, which the status line then says. Settles true
     * when the file was written.
     */
    QFuture<bool> save(bool saveAs);

private:
    TableModel& m_model;
    TableFileAccess& m_files;
};

} // namespace kolibra
