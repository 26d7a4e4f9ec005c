/*
 * Holds the export dialog's state and runs the save from composing to the host's answer. Each
 * setter builds a full settings value and passes it to change(), the one place that stores it and
 * notifies. Composing and encoding run inside save(), while the host's write finishes later
 * through a future watcher. Until that answer arrives, m_saving turns further saves away.
 */
#include "views/export/CanvasExport.h"

#include "views/export/CanvasFileSaver.h"
#include "views/export/ExportComposer.h"
#include "views/export/ExportEncoding.h"

#include <QFutureWatcher>
#include <QLoggingCategory>
#include <algorithm>

namespace kolibra {

Q_LOGGING_CATEGORY(canvasExportLog, "kolibra.export")

CanvasExport::CanvasExport(CanvasFileSaver& saver, SourceProvider source, QObject* parent)
    : QObject(parent), m_saver(saver), m_source(std::move(source)) {}

void CanvasExport::open() {
    // The size is reset before openChanged, so its listeners already read the opening size.
    change(openedCanvasExport(m_settings));
    if (!m_open) {
        m_open = true;
        emit openChanged(true);
    }
}

void CanvasExport::close() {
    if (m_open) {
        m_open = false;
        emit openChanged(false);
    }
}

void CanvasExport::setFormat(const QString& format) {
    if (isExportFormat(format)) {
        CanvasExportSettings next = m_settings;
        next.format = format;
        change(next);
    }
}

void CanvasExport::setResolution(int dpi) {
    const auto& allowed = CanvasExportSettings::resolutions;
    // A resolution outside the list is ignored: 200 leaves both the dpi and the size as they were.
    if (std::find(allowed.begin(), allowed.end(), dpi) != allowed.end()) {
        change(withResolution(m_settings, dpi));
    }
}

void CanvasExport::setWidth(int width) {
    CanvasExportSettings next = m_settings;
    // The height is not adjusted with it, so typing one side changes the proportions.
    next.width = exportSide(width);
    change(next);
}

void CanvasExport::setHeight(int height) {
    CanvasExportSettings next = m_settings;
    next.height = exportSide(height);
    change(next);
}

void CanvasExport::setShowTitle(bool show) {
    CanvasExportSettings next = m_settings;
    next.showTitle = show;
    change(next);
}

void CanvasExport::change(const CanvasExportSettings& settings) {
    // Equal settings emit nothing: setWidth(0) at width 1 is clamped to 1 and ends here.
    if (!(settings == m_settings)) {
        m_settings = settings;
        emit settingsChanged();
    }
}

QImage CanvasExport::compose(QSize size) const {
    const ExportSource source = m_source();
    return composeCanvasExport(source.panels, source.frame, size, m_settings.showTitle);
}

void CanvasExport::save() {
    if (m_saving) {
        return;
    }
    // Read once, so the picture and the recording path handed to the saver come from the same
    // moment.
    const ExportSource source = m_source();
    const QImage picture = composeCanvasExport(
        source.panels, source.frame, QSize(m_settings.width, m_settings.height), m_settings.showTitle);
    if (picture.isNull()) {
        return;
    }
    const Result<QByteArray> bytes = encodeCanvasExport(picture, m_settings.format);
    if (!bytes.ok()) {
        qCWarning(canvasExportLog).noquote() << "Unable to save the canvas." << bytes.error();
        emit errorShown(QStringLiteral("error.saveCanvas"));
        return;
    }
    // Set only after the early returns above, since just the finished handler clears it.
    m_saving = true;
    auto* watcher = new QFutureWatcher<Result<QString>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        watcher->deleteLater();
        m_saving = false;
        const QFuture<Result<QString>> answer = watcher->future();
        // A cancelled future can finish without a result, and result() must not be called then. An
        // empty error text counts as success.
        const QString error =
            answer.resultCount() == 0 ? QStringLiteral("The save was abandoned.") : answer.result().error();
        if (error.isEmpty()) {
            // Only success closes the dialog; a cancelled file dialog leaves it open without a
            // message.
            close();
        } else if (error != u"dialog-cancelled") {
            // The choices stay in the dialog for another try.
            qCWarning(canvasExportLog).noquote() << "Unable to save the canvas." << error;
            emit errorShown(QStringLiteral("error.saveCanvas"));
        }
    });
    // Attached after the connection, so a future that has already finished still reaches the
    // handler.
    watcher->setFuture(m_saver.saveCanvasFile(m_settings.format, *bytes, source.recordingPath));
}

} // namespace kolibra
