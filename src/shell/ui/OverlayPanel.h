#pragma once

#include <QWidget>

class QFrame;
class QVBoxLayout;

namespace kolibra {

/**
 * A dialog drawn inside its window: a dimmed backdrop over the whole window holding a panel with a
 * small heading, a title, a "×" button and a body. Keys stay with the window, and each dialog says
 * whether a press on the backdrop closes it.
 */
class OverlayPanel : public QWidget {
    Q_OBJECT

public:
    enum class Backdrop { Closes, Stays };

    struct Look {
        bool dark = false;
        Backdrop backdrop = Backdrop::Closes;
        int width = 560;
    };

    OverlayPanel(QWidget* window, const QString& eyebrow, const QString& title, const QString& closeText,
                 Look look);

    QFrame* panel() const { return m_panel; }
    /** Where the dialog puts its content. */
    QVBoxLayout* body() const { return m_body; }

signals:
    void closed();

public slots:
    void closePanel();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    QFrame* m_panel;
    QVBoxLayout* m_body;
    Look m_look;
};

} // namespace kolibra
