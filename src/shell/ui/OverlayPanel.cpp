/*
 * Covers the whole window with a dimming child widget and centres a panel on it. The constructor
 * builds the header and an empty scrolling body, which the owner fills through body(). A resize of
 * the window reaches the event filter, which resizes the overlay; its own resizeEvent then calls
 * place() to fit the panel again. The "×" button and, with Backdrop::Closes, a press beside the
 * panel both end in closePanel().
 */
#include "shell/ui/OverlayPanel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>

namespace kolibra {
namespace {

QString panelStyleSheet(bool dark) {
    // The arguments go by number, not by order of appearance: %1 is the panel background, %2 its
    // border, %3 the text and close button colour, %4 the line under the header.
    return QStringLiteral("QFrame#overlayPanel { background: %1; border: 1px solid %2; border-radius: 6px; }"
                          "QWidget#overlayHeader, QWidget#overlayBody { background: transparent; }"
                          "QWidget#overlayHeader { border-bottom: 1px solid %4; }"
                          "QLabel { color: %3; background: transparent; }"
                          "QLabel#eyebrow, QLabel#sectionTitle { color: #277e9c; font-size: 11px; }"
                          "QLabel#title { font-size: 15px; font-weight: 600; }"
                          "QLabel#shortcutKeys { font-family: monospace; font-size: 12px; }"
                          "QPushButton#closeIcon { border: none; color: %3; font-size: 18px; background: "
                          "transparent; }")
        .arg(dark ? "#111b28" : "#ffffff", dark ? "#34536b" : "#d2dce4", dark ? "#dbe8fa" : "#3d5060",
             dark ? "#28394d" : "#e1e7ec");
}

QLabel* upperCase(QLabel* widget) {
    QFont font = widget->font();
    font.setCapitalization(QFont::AllUppercase);
    widget->setFont(font);
    return widget;
}

} // namespace

OverlayPanel::OverlayPanel(QWidget* window, const QString& eyebrow, const QString& title,
                           const QString& closeText, Look look)
    : QWidget(window), m_panel(new QFrame(this)), m_body(nullptr), m_look(look) {
    m_panel->setObjectName(QStringLiteral("overlayPanel"));
    m_panel->setStyleSheet(panelStyleSheet(look.dark));

    auto* header = new QWidget(m_panel);
    header->setObjectName(QStringLiteral("overlayHeader"));
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(16, 12, 16, 12);
    auto* titles = new QVBoxLayout;
    auto* eyebrowLabel = upperCase(new QLabel(eyebrow, header));
    eyebrowLabel->setObjectName(QStringLiteral("eyebrow"));
    auto* titleLabel = new QLabel(title, header);
    titleLabel->setObjectName(QStringLiteral("title"));
    titles->addWidget(eyebrowLabel);
    titles->addWidget(titleLabel);
    headerLayout->addLayout(titles, 1);
    auto* closeIcon = new QPushButton(QStringLiteral("×"), header);
    closeIcon->setObjectName(QStringLiteral("closeIcon"));
    closeIcon->setToolTip(closeText);
    closeIcon->setAccessibleName(closeText);
    headerLayout->addWidget(closeIcon, 0, Qt::AlignTop);
    connect(closeIcon, &QPushButton::clicked, this, &OverlayPanel::closePanel);

    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("overlayBody"));
    m_body = new QVBoxLayout(body);
    m_body->setContentsMargins(16, 12, 16, 16);
    auto* scroll = new QScrollArea(m_panel);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(body);
    scroll->viewport()->setAutoFillBackground(false);

    auto* layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header);
    layout->addWidget(scroll, 1);

    window->installEventFilter(this);
    // No layout manages the overlay, so its size is set by hand here and again on later resizes.
    setGeometry(window->rect());
}

void OverlayPanel::closePanel() {
    // Receivers of closed() run while the overlay still exists. Deletion waits for the event loop,
    // because this call can come from the click of a button the overlay itself owns.
    emit closed();
    deleteLater();
}

void OverlayPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(16, 28, 40, 110));
}

void OverlayPanel::mousePressEvent(QMouseEvent* event) {
    // Presses that widgets inside the panel leave unhandled also travel up to here, hence the
    // test. Both sides of it are in overlay coordinates.
    if (m_look.backdrop == Backdrop::Closes && !m_panel->geometry().contains(event->position().toPoint())) {
        closePanel();
    }
}

void OverlayPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

bool OverlayPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
    }
    return QWidget::eventFilter(watched, event);
}

void OverlayPanel::place() {
    // The 32 pixels leave a margin of 16 on either side: a panel 560 wide starts at x 220 in a
    // window of 1000, but shrinks to 368 and starts at 16 in a window of 400.
    const int width = std::min(m_look.width, this->width() - 32);
    const int height = std::min(m_panel->sizeHint().height() + 200, this->height() - 32);
    m_panel->setGeometry((this->width() - width) / 2, (this->height() - height) / 2, width, height);
}

} // namespace kolibra
