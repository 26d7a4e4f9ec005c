/*
 * Paints a rounded box with a turning arc beside a label. The looping animation is the clock: each
 * value goes into m_angle and asks for a repaint, and paintEvent() draws the arc from it. Showing
 * and hiding the widget starts and stops the animation, so callers never do so themselves.
 */
#include "shell/ui/SpinnerNotice.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVariantAnimation>

namespace kolibra {

namespace {
constexpr int arcSize = 14;
constexpr int turnMs = 900;
} // namespace

SpinnerNotice::SpinnerNotice(QWidget* parent)
    : QWidget(parent), m_label(new QLabel(this)), m_turn(new QVariantAnimation(this)) {
    auto* layout = new QHBoxLayout(this);
    // The left margin, 10 + 14 + 8 = 32, keeps the text clear of the arc, which is painted at x =
    // 10 outside the layout.
    layout->setContentsMargins(10 + arcSize + 8, 6, 12, 6);
    layout->addWidget(m_label);
    m_turn->setStartValue(0);
    // 360 looks the same as 0, so the restart of the loop does not show.
    m_turn->setEndValue(360);
    m_turn->setDuration(turnMs);
    m_turn->setLoopCount(-1);
    connect(m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_angle = value.toInt();
        update();
    });
}

void SpinnerNotice::setText(const QString& text) {
    m_label->setText(text);
    adjustSize();
}

void SpinnerNotice::setDark(bool dark) {
    m_dark = dark;
    // Its own colours: the window's style sheet would give the text the window's, not the box's.
    m_label->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;")
                               .arg(dark ? QStringLiteral("#d5e2ee") : QStringLiteral("#1f3b4d")));
    adjustSize();
    update();
}

QString SpinnerNotice::text() const {
    return m_label->text();
}

bool SpinnerNotice::isSpinning() const {
    return m_turn->state() == QAbstractAnimation::Running;
}

void SpinnerNotice::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_turn->start();
}

void SpinnerNotice::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A hidden notice costs no timer.
    m_turn->stop();
}

void SpinnerNotice::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(m_dark ? QColor(0x29, 0x3a, 0x4b) : QColor(0xc6, 0xd7, 0xe2), 1));
    painter.setBrush(m_dark ? QColor(0x15, 0x21, 0x31) : QColor(0xf4, 0xf8, 0xfb));
    // The half-pixel inset keeps the one-pixel border sharp and inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    painter.setPen(QPen(QColor(0x19, 0x7c, 0xa0), 2, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    const QRectF arc(10, (height() - arcSize) / 2.0, arcSize, arcSize);
    // Qt counts arcs in sixteenths of a degree, counter-clockwise; the minus makes it turn
    // clockwise. At 90 degrees the start is -1440, and the span leaves a quarter open.
    painter.drawArc(arc.adjusted(1, 1, -1, -1), -m_angle * 16, 270 * 16);
}

} // namespace kolibra
