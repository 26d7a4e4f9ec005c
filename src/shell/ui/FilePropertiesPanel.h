#pragma once

#include "shell/FilePropertiesView.h"

#include <QWidget>

class QFrame;

namespace kolibra {

/**
 * The file properties window: a dimmed backdrop over its parent window holding a panel with the file
 * and audio sections. A press on the backdrop, the "×" button or the Close button closes it.
 */
class FilePropertiesPanel : public QWidget {
    Q_OBJECT

public:
    enum class Theme { Light, Dark };

    FilePropertiesPanel(const FilePropertiesInput& input, const Translator& translator, Theme theme,
                        QWidget* window);

    /** The panel inside the backdrop (for placement and tests). */
    QFrame* panel() const { return m_panel; }

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void closePanel();
    void place();

    QFrame* m_panel;
};

} // namespace kolibra
