/*
 * Turns a left-button drag into width changes on the explorer, from the position and width noted
 * at the press.
 */
#include "shell/ui/ExplorerResizeHandle.h"

#include "shell/Explorer.h"

#include <QMouseEvent>
#include <QPainter>

namespace kolibra {

ExplorerResizeHandle::ExplorerResizeHandle(Explorer& explorer, QWidget* parent)
    : QWidget(parent), m_explorer(explorer) {
    setObjectName(QStringLiteral("explorerResize"));
    setFixedWidth(thickness);
    setCursor(Qt::SizeHorCursor);
}

void ExplorerResizeHandle::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    // Global positions: the handle itself moves while the panel grows.
    m_pressX = event->globalPosition().x();
    m_widthAtPress = m_explorer.width();
    m_dragging = true;
    event->accept();
}

void ExplorerResizeHandle::mouseMoveEvent(QMouseEvent* event) {
    if (m_dragging) {
        // Pressed at x 500 with width 240, a move to 530 asks for 270. Each move counts from the
        // press, so errors of single steps do not add up.
        m_explorer.setWidth(m_widthAtPress + event->globalPosition().x() - m_pressX);
    }
}

void ExplorerResizeHandle::mouseReleaseEvent(QMouseEvent*) {
    m_dragging = false;
}

void ExplorerResizeHandle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Only the last of the 6 pixels is painted; the rest is there to grab.
    painter.fillRect(QRect(width() - 1, 0, 1, height()), palette().color(QPalette::Mid));
}

} // namespace kolibra
