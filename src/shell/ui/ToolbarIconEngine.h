#pragma once

#include "shell/ToolbarLayout.h"

#include <QColor>
#include <QIconEngine>

namespace kolibra {

/**
 * Draws a toolbar icon at whatever size and pixel ratio it is asked for: an SVG of the resources in
 * the theme's colour, or a short text (with a small gear for the settings buttons).
 */
class ToolbarIconEngine : public QIconEngine {
public:
    ToolbarIconEngine(const ToolbarIcon& icon, QColor colour);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override;
    QIconEngine* clone() const override;

private:
    ToolbarIcon m_icon;
    QColor m_colour;
};

} // namespace kolibra
