#pragma once

#include <QWidget>

class QLabel;
class QVariantAnimation;

namespace kolibra {

/**
 * A small floating notice of work in progress: a turning arc and a line of text ("Searching audio
 * files...", "Computing curve...") in a rounded box of the window's theme. The arc turns only while the
 * notice is shown.
 */
class SpinnerNotice : public QWidget {
    Q_OBJECT

public:
    explicit SpinnerNotice(QWidget* parent);

    void setText(const QString& text);
    void setDark(bool dark);
    QString text() const;
    /** How far the arc has turned, in degrees. */
    int angle() const { return m_angle; }
    bool isSpinning() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_label;
    QVariantAnimation* m_turn;
    int m_angle = 0;
    bool m_dark = false;
};

} // namespace kolibra
