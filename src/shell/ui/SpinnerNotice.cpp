#include "shell/ui/SpinnerNotice.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyleOption>
#include <QVariantAnimation>

namespace kolibra {

namespace {
constexpr int arcSize = 14;
constexpr int turnMs = 900;
} // namespace

SpinnerNotice::SpinnerNotice(QWidget* parent)
    : QWidget(parent), m_label(new QLabel(this)), m_turn(new QVariantAnimation(this)) {
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10 + arcSize + 8, 6, 12, 6);
    layout->addWidget(m_label);
    m_turn->setStartValue(0);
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
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x19, 0x7c, 0xa0), 2, Qt::SolidLine, Qt::RoundCap));
    const QRectF arc(10, (height() - arcSize) / 2.0, arcSize, arcSize);
    painter.drawArc(arc.adjusted(1, 1, -1, -1), -m_angle * 16, 270 * 16);
}

} // namespace kolibra
