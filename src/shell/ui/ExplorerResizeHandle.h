#pragma once

#include <QWidget>

namespace kolibra {

class Explorer;

/** The separator on the explorer's right edge: dragging it sets the width from the width at the press. */
class ExplorerResizeHandle : public QWidget {
    Q_OBJECT

public:
    static constexpr int thickness = 6;

    ExplorerResizeHandle(Explorer& explorer, QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    Explorer& m_explorer;
    double m_pressX = 0;
    double m_widthAtPress = 0;
    bool m_dragging = false;
};

} // namespace kolibra
