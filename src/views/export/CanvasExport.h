#pragma once

#include "views/export/CanvasExportSettings.h"
#include "views/export/ExportPanel.h"

#include <QImage>
#include <QObject>
#include <functional>
#include <vector>

namespace kolibra {

class CanvasFileSaver;

/** The shown graphs as the export reads them at one moment. */
struct ExportSource {
    std::vector<ExportPanel> panels;
    ExportFrame frame;
    /** The file the graphs show, when they show one: the save dialog starts in its folder. */
    std::optional<QString> recordingPath;
};

/**
 * The graph export: the dialog's settings and whether it is open, the picture composed from the
 * shown graphs, and saving it through the host. The graphs are gathered anew for every picture, so
 * the preview and the saved file show what the screen shows at that moment.
 */
class CanvasExport : public QObject {
    Q_OBJECT

public:
    using SourceProvider = std::function<ExportSource()>;

    CanvasExport(CanvasFileSaver& saver, SourceProvider source, QObject* parent = nullptr);

    const CanvasExportSettings& settings() const { return m_settings; }
    bool isOpen() const { return m_open; }
    bool isSaving() const { return m_saving; }

    /** Opens the dialog: the size returns to 3000 x 1400. */
    void open();
    void close();
    void setFormat(const QString& format);
    void setResolution(int dpi);
    void setWidth(int width);
    void setHeight(int height);
    void setShowTitle(bool show);

    /** The composition at `size` with the current title flag; null when no graph is shown. */
    QImage compose(QSize size) const;
    /**
     * Composes at the chosen size, encodes and hands the file to the host; the dialog closes once it
     * is written. Does nothing when no graph is shown.
     */
    void save();

signals:
    void settingsChanged();
    void openChanged(bool open);
    /** A message for the status notice by localisation key. */
    void errorShown(const QString& key);

private:
    void change(const CanvasExportSettings& settings);

    CanvasFileSaver& m_saver;
    SourceProvider m_source;
    CanvasExportSettings m_settings;
    bool m_open = false;
    bool m_saving = false;
};

} // namespace kolibra
