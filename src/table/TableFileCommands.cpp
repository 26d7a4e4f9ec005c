/*
 * Moves tables between the model and the host's file dialogs without blocking: each request
 * returns a future, and its continuation hands the answer to the model. A chosen file becomes only
 * the pending import, while a save reports back through the model's saved state and status key.
 */
#include "table/TableFileCommands.h"

#include "host/DialogProvider.h"
#include "shell/Translator.h"
#include "table/TableFileAccess.h"
#include "table/TableModel.h"
#include "table/TableSaveContent.h"

#include <QtDebug>
#include <new>

namespace kolibra {

TableFileCommands::TableFileCommands(TableModel& model, TableFileAccess& files, QObject* parent)
    : QObject(parent), m_model(model), m_files(files) {}

void TableFileCommands::chooseCsv() {
    m_files.selectCsvFile().then(this, [this](const Result<std::optional<CsvFile>>& answer) {
        if (!answer.ok()) {
            qWarning().noquote() << "Unable to choose a CSV file:" << answer.error();
            return;
        }
        if (answer.value()) {
            m_model.setPendingImport(*answer.value());
        }
    });
}

QFuture<bool> TableFileCommands::save(bool saveAs) {
    // Writing the text of a large table is where memory can run out: that fails this save with the
    // usual message and keeps the table, and the program with its other work, running.
    const quint64 revision = m_model.revision();
    TableSaveContent content;
    QFuture<Result<QString>> written;
    try {
        content = saveContent(m_model.document());
        written = m_files.saveCsvFile(m_model.document().path, content.text, saveAs, content.encoding);
    } catch (const std::bad_alloc&) {
        qWarning("Unable to save the CSV file: not enough memory.");
        m_model.setStatusKey(QString::fromLatin1(textKey("error.saveCsv")));
        return QtFuture::makeReadyFuture(false);
    }
    const TextEncoding encoding = content.encoding;
    // An empty key clears an earlier status message when the save goes through in the file's own
    // encoding.
    const QString status =
        content.fellBackToUtf8 ? QString::fromLatin1(textKey("table.status.savedAsUtf8")) : QString();
    // The revision read before the text was built travels with the answer, so markSaved can tell
    // whether the table was edited meanwhile.
    return written.then(this, [this, encoding, status, revision](const Result<QString>& answer) {
        if (!answer.ok()) {
            // Closing the dialog is no error: the status line stays as it was, yet the result is
            // still false because nothing was written.
            if (answer.error() != kDialogCancelled) {
                qWarning("Unable to save the CSV file.");
                m_model.setStatusKey(QString::fromLatin1(textKey("error.saveCsv")));
            }
            return false;
        }
        m_model.markSaved(answer.value(), encoding, status, revision);
        return true;
    });
}

} // namespace kolibra
