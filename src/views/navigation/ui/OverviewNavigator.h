#pragma once

#include <QWidget>

class QToolButton;

namespace kolibra {

class ViewState;

/**
 * The overview under the graphs: a track standing for the whole sequence with the view's window on
 * it, between a previous and a next button that move by one view. The window can be dragged.
 */
class OverviewNavigator : public QWidget {
    Q_OBJECT

public:
    explicit OverviewNavigator(ViewState& view, QWidget* parent = nullptr);

    void setDarkTheme(bool dark);
    /** The track in this widget's coordinates. */
    QRectF trackRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void refresh();

    ViewState& m_view;
    QToolButton* m_previous;
    QToolButton* m_next;
    bool m_dark = false;
    bool m_dragging = false;
    double m_pressX = 0.0;
    double m_startAtPress = 0.0;
};

} // namespace kolibra
