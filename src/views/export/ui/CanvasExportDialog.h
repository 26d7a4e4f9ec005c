#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QSpinBox;

namespace kolibra {

class CanvasExport;
class Translator;

/**
 * The "Save canvas" dialog over a dimmed window: format, resolution, size, title flag, a preview of the
 * composition at the preview box's exact size, and Cancel and Save. A press outside the panel closes
 * it. It edits the export's settings and shows them; the export does the work.
 */
class CanvasExportDialog : public QWidget {
    Q_OBJECT

public:
    CanvasExportDialog(CanvasExport& exporter, const Translator& translator, QWidget* window);

    QFrame* panel() const { return m_panel; }
    QLabel* preview() const { return m_preview; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showSettings();
    void refreshPreview();
    void place();

    CanvasExport& m_exporter;
    QFrame* m_panel;
    QComboBox* m_format;
    QComboBox* m_resolution;
    QSpinBox* m_width;
    QSpinBox* m_height;
    QCheckBox* m_showTitle;
    QLabel* m_preview;
    /** The preview's limit, fixed when the dialog opens. */
    QSize m_windowSize;
};

} // namespace kolibra
