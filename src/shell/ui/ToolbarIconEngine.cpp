#include "shell/ui/ToolbarIconEngine.h"

#include <QPaintDevice>
#include <QPainter>
#include <QSvgRenderer>

// The icons live in this static library; the linker keeps their registration only when it is called.
static void initToolbarIconsOnce() {
    static const bool done = [] {
        Q_INIT_RESOURCE(ToolbarIcons);
        return true;
    }();
    Q_UNUSED(done);
}

namespace kolibra {
namespace {

QString svgResource(const char* name) {
    initToolbarIconsOnce();
    return QStringLiteral(":/icons/%1.svg").arg(QLatin1StringView(name));
}

} // namespace

ToolbarIconEngine::ToolbarIconEngine(const ToolbarIcon& icon, QColor colour)
    : m_icon(icon), m_colour(colour) {}

void ToolbarIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) {
    const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    painter->drawPixmap(rect, scaledPixmap(rect.size(), mode, state, scale));
}

QPixmap ToolbarIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) {
    return scaledPixmap(size, mode, state, 1.0);
}

QPixmap ToolbarIconEngine::scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) {
    // Drawn at the device's own pixels, so the icon stays crisp at any pixel ratio.
    QImage image(size * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(scale);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box(QPointF(0, 0), QSizeF(size));
        if (m_icon.svg) {
            QSvgRenderer(svgResource(m_icon.svg)).render(&painter, box);
        } else if (m_icon.text) {
            QRectF textBox = box;
            if (m_icon.gear) {
                // A small gear in the top left corner, the panel's letter below and right of it.
                QSvgRenderer(svgResource("gear"))
                    .render(&painter, QRectF(0, 0, box.width() * 0.55, box.height() * 0.55));
                textBox.setLeft(box.width() * 0.3);
                textBox.setTop(box.height() * 0.3);
            }
            const QString text = QString::fromUtf8(m_icon.text);
            QFont font = painter.font();
            font.setPixelSize(std::max(6, int(textBox.height() * (text.size() > 2 ? 0.42 : 0.6))));
            font.setWeight(QFont::Bold);
            painter.setFont(font);
            painter.drawText(textBox, Qt::AlignCenter, text);
        }
        // The shapes are drawn in black; this gives them the theme's colour.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        QColor colour = m_colour;
        if (mode == QIcon::Disabled) {
            colour.setAlphaF(0.35);
        }
        painter.fillRect(box, colour);
    }
    return QPixmap::fromImage(image);
}

QIconEngine* ToolbarIconEngine::clone() const {
    return new ToolbarIconEngine(m_icon, m_colour);
}

} // namespace kolibra
