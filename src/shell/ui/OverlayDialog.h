#pragma once

#include <QWidget>

class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kolibra {

/**
 * A dialog drawn over its window rather than in a window of its own, so that the window's keys stay
 * live: a dimmed backdrop covering the window and a centred panel with a header (small heading, title,
 * "×" button), a scrolling body and a footer. The "×" button and, unless turned off, a press on the
 * backdrop dismiss it; what dismissing means is the owner's choice.
 */
class OverlayDialog : public QWidget {
    Q_OBJECT

public:
    OverlayDialog(QWidget* window, int panelWidth);

    void setTitles(const QString& eyebrow, const QString& title, const QString& closeTooltip);
    void setDarkTheme(bool dark);
    QFrame* panelFrame() const { return m_panel; }

signals:
    /** The "×" button or a press on the backdrop. */
    void dismissed();

protected:
    QVBoxLayout* body() const { return m_body; }
    QHBoxLayout* footer() const { return m_footer; }
    /** Hides the footer of dialogs that close only by "×" and the backdrop. */
    void setFooterShown(bool shown);
    /** A dialog holding choices a stray click must not throw away ignores presses on the backdrop. */
    void setDismissedByBackdrop(bool dismissed) { m_dismissedByBackdrop = dismissed; }

    /** Centres the panel again, as tall as its content allows; after the content changed. */
    void place();

    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int m_panelWidth;
    bool m_dismissedByBackdrop = true;
    QFrame* m_panel;
    QLabel* m_eyebrow;
    QLabel* m_title;
    QPushButton* m_close;
    QVBoxLayout* m_body;
    QWidget* m_bodyBox;
    QWidget* m_scroll;
    QWidget* m_footerBox;
    QHBoxLayout* m_footer;
};

} // namespace kolibra
