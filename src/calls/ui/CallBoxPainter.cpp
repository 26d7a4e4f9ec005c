/*
 * Maps call boxes from fractions of the lane's box to pixels and draws them in list order, so
 * later ones lie on top. The last label drawn is remembered to decide whether the next one has
 * room.
 */
#include "calls/ui/CallBoxPainter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

namespace kolibra {
namespace {

const QColor outlineColour(194, 24, 122);
const QColor selectedColour(235, 110, 0);
const QColor haloColour(255, 255, 255, 190);

} // namespace

void paintCallBoxes(QPainter& painter, const QRectF& box, const std::vector<CallBox>& boxes,
                    std::optional<int> selected) {
    // The hint, font, pen and brush set here stay on the painter after the return.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    QFont font = painter.font();
    font.setPixelSize(10);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    QRectF lastLabel;
    for (const CallBox& call : boxes) {
        // An empty selection equals no index, so no call is then highlighted.
        const bool chosen = selected == call.index;
        // At least 3 pixels each way, so that the shortest calls of a long view still show.
        QRectF rect(box.left() + call.fraction.left() * box.width(),
                    box.top() + call.fraction.top() * box.height(), call.fraction.width() * box.width(),
                    call.fraction.height() * box.height());
        rect.setWidth(std::max(rect.width(), 3.0));
        rect.setHeight(std::max(rect.height(), 3.0));
        // The halo goes first with a wider pen, leaving (3.0 - 1.4) / 2 = 0.8 pixels visible on
        // either side of a normal outline.
        painter.setPen(QPen(haloColour, chosen ? 4.5 : 3.0));
        painter.drawRect(rect);
        painter.setPen(QPen(chosen ? selectedColour : outlineColour, chosen ? 2.2 : 1.4));
        painter.drawRect(rect);

        const QString number = QString::number(call.index + 1);
        const QSizeF size(metrics.horizontalAdvance(number) + 6, metrics.height());
        QRectF label(QPointF(rect.left(), rect.top() - size.height() - 2), size);
        // A label that would rise above the lane goes under its call instead.
        if (label.top() < box.top()) {
            label.moveTop(rect.bottom() + 2);
        }
        // The selected call's number is drawn even over its neighbour. A skipped label is not
        // remembered, so it cannot hide the next one.
        if (!chosen && lastLabel.isValid() && label.intersects(lastLabel)) {
            continue;
        }
        lastLabel = label;
        painter.setPen(Qt::NoPen);
        painter.setBrush(haloColour);
        painter.drawRoundedRect(label, 3, 3);
        // Without this reset the next call's rectangle would be filled with the halo colour.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(chosen ? selectedColour : outlineColour);
        painter.drawText(label, Qt::AlignCenter, number);
    }
}

} // namespace kolibra
