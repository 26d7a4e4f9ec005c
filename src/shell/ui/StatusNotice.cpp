/*
 * Shows one box fed by two independent states, an error and a loading flag. setError() and
 * setLoading() store their part and end in refresh(), which derives text, colours, spinner and
 * visibility from both. An error hides the loading text without losing it, so a load still running
 * reappears once the error is cleared.
 */
#include "shell/ui/StatusNotice.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace kolibra {

namespace {

constexpr int iconSpace = 22;

} // namespace

StatusNotice::StatusNotice(QWidget* parent)
    : QWidget(parent), m_label(new QLabel(this)), m_detailLabel(new QLabel(this)) {
    // The box floats over other widgets, so mouse events pass through to them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10 + iconSpace, 7, 12, 7);
    layout->setSpacing(2);
    layout->addWidget(m_label);
    layout->addWidget(m_detailLabel);
    m_detailLabel->setStyleSheet(QStringLiteral("color:#8a1c13;font-size:11px"));
    // A system text can be long (a path, a chunk name): it wraps instead of widening the box past the
    // window.
    m_detailLabel->setWordWrap(true);
    m_detailLabel->setMaximumWidth(420);
    m_detailLabel->hide();
    m_errorTimer.setSingleShot(true);
    m_errorTimer.setInterval(errorDisplayMs);
    connect(&m_errorTimer, &QTimer::timeout, this, [this] { setError({}); });
    m_spinner.setInterval(80);
    connect(&m_spinner, &QTimer::timeout, this, [this] {
        // 30 degrees every 80 ms makes a full turn in 12 steps, about 960 ms.
        m_spin = (m_spin + 30) % 360;
        update();
    });
    // The parent must not be null: its resizes are watched here and place() measures it.
    parent->installEventFilter(this);
    hide();
}

void StatusNotice::setError(const QString& text, const QString& detail) {
    m_error = text;
    // An empty text drops the detail too, so a detail never outlives its error.
    m_detail = text.isEmpty() ? QString() : detail;
    if (text.isEmpty()) {
        m_errorTimer.stop();
    } else {
        // Restarts a running timer: an error set 5 seconds after another still gets its full 6
        // seconds.
        m_errorTimer.start();
    }
    refresh();
}

void StatusNotice::setLoading(bool loading, const QString& loadingText) {
    m_loading = loading;
    m_loadingText = loadingText;
    refresh();
}

QString StatusNotice::shownText() const {
    if (!m_error.isEmpty()) {
        return m_error;
    }
    return m_loading ? m_loadingText : QString();
}

void StatusNotice::refresh() {
    const QString text = shownText();
    m_label->setText(text);
    const bool error = !m_error.isEmpty();
    m_detailLabel->setText(m_detail);
    m_detailLabel->setVisible(error && !m_detail.isEmpty());
    m_label->setStyleSheet(error ? QStringLiteral("color:#8a1c13;font-weight:600")
                                 : QStringLiteral("color:#1f3b4d;font-weight:600"));
    // The timer runs only while the arc is what gets painted.
    if (m_loading && !error) {
        m_spinner.start();
    } else {
        m_spinner.stop();
    }
    setVisible(!text.isEmpty());
    if (!text.isEmpty()) {
        // The size must be settled before place(), which subtracts it from the parent's.
        adjustSize();
        place();
        raise();
    }
    update();
}

// In a parent 1000 wide, a box 200 wide goes to x = 1000 - 200 - 22 = 778.
void StatusNotice::place() {
    const QWidget* host = parentWidget();
    move(host->width() - width() - edgeMargin, host->height() - height() - edgeMargin);
}

bool StatusNotice::eventFilter(QObject* watched, QEvent* event) {
    // A hidden box is skipped, since refresh() places it when it next appears. The event is only
    // observed and goes on to the parent.
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible()) {
        place();
    }
    return QWidget::eventFilter(watched, event);
}

void StatusNotice::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool error = !m_error.isEmpty();
    painter.setPen(QPen(error ? QColor("#f1b4ad") : QColor("#c6d7e2"), 1));
    painter.setBrush(error ? QColor("#fdecea") : QColor("#f4f8fb"));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    const QRectF icon(10, (height() - 14) / 2.0, 14, 14);
    if (error) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor("#d92d20"));
        painter.drawEllipse(icon);
        painter.setPen(QPen(Qt::white, 2));
        painter.drawLine(QPointF(icon.center().x(), icon.top() + 3),
                         QPointF(icon.center().x(), icon.top() + 8));
        // The dot below the stroke completes an exclamation mark.
        painter.drawPoint(QPointF(icon.center().x(), icon.bottom() - 3));
    } else {
        painter.setPen(QPen(QColor("#197ca0"), 2, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        painter.drawArc(icon.adjusted(1, 1, -1, -1), -m_spin * 16, 270 * 16);
    }
}

} // namespace kolibra
