/*
 * Draws a modal-looking dialog as a child widget that covers its window: a painted backdrop with a
 * centred panel made of a header, a scrolling body and a footer. The size follows the window
 * through an event filter, and place() recomputes the panel whenever the dialog is shown or
 * resized. The dialog never closes itself: the close button and a press on the backdrop only emit
 * dismissed, and the owner has to hide and delete it.
 */
#include "shell/ui/OverlayDialog.h"

#include "shell/ui/Theme.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

// Q_INIT_RESOURCE has to be used outside any namespace, so this function sits above the one below.
static void initShellIconResources() {
    Q_INIT_RESOURCE(ShellIcons);
}

namespace kolibra {
namespace {

// The rules find their widgets by object name, so a name set in the constructor or on a widget
// added later must match the one written here. The accent colour is the same in both themes; the
// rest is chosen by `dark`.
QString overlayStyleSheet(bool dark) {
    const QString panel = dark ? "#111b28" : "#ffffff";
    const QString border = dark ? "#34536b" : "#d2dce4";
    const QString text = dark ? "#dbe8fa" : "#3d5060";
    const QString muted = dark ? "#8fa6ba" : "#6b7d8b";
    const QString rule = dark ? "#28394d" : "#e1e7ec";
    const QString field = dark ? "#0b121b" : "#f7f9fb";
    // The numbered places are filled in the order of the arg call at the end: panel, border, text,
    // muted, rule, field and the check box border. A new colour goes last there, or the existing
    // numbers shift.
    return QStringLiteral(
               "QFrame#overlayPanel { background: %1; border: 1px solid %2; border-radius: 8px; }"
               "QWidget#overlayHeader, QWidget#overlayFooter, QWidget#overlayBody, QScrollArea"
               " { background: transparent; }"
               "QWidget#overlayHeader { border-bottom: 1px solid %5; }"
               "QWidget#overlayFooter { border-top: 1px solid %5; }"
               "QLabel { color: %3; background: transparent; }"
               "QLabel#eyebrow, QLabel#sectionTitle { color: #277e9c; font-size: 11px; font-weight: 600; }"
               "QLabel#title { font-size: 16px; font-weight: 700; }"
               "QLabel#hint, QLabel#rowLabel, QLabel#readout { color: %4; font-size: 12px; }"
               "QLabel#productName { font-size: 20px; font-weight: 700; }"
               "QLabel#notesHeading { font-size: 15px; font-weight: 700; }"
               "QPushButton { color: %3; background: %6; border: 1px solid %2; border-radius: 6px;"
               " padding: 5px 14px; }"
               "QPushButton:hover, QPushButton:focus { border-color: #277e9c; }"
               "QPushButton:disabled { color: %4; }"
               "QPushButton#primaryButton { color: white; background: #277e9c; border-color: #277e9c; }"
               "QPushButton#closeIcon { color: %3; border: none; font-size: 18px; background: transparent;"
               " padding: 0 4px; }"
               "QPushButton#linkButton { border: none; background: transparent; color: #277e9c;"
               " text-decoration: underline; padding: 0; }"
               "QCheckBox { color: %3; background: transparent; spacing: 8px; }"
               "QCheckBox::indicator { width: 14px; height: 14px; border: 1px solid %7; border-radius: 3px;"
               " background: %6; }"
               "QCheckBox::indicator:checked { background: #277e9c; border-color: #277e9c;"
               " image: url(:/kolibra/shell/check.svg); }"
               "QCheckBox:focus { color: #277e9c; }"
               // A style sheet in effect gives unstyled fields the application's light palette, so
               // choice lists and number fields are styled whole, sub-controls included.
               "QComboBox, QAbstractSpinBox { color: %3; background: %6; border: 1px solid %2;"
               " border-radius: 4px; padding: 2px 6px; min-height: 20px; selection-background-color: #277e9c;"
               " selection-color: white; }"
               "QComboBox:focus, QAbstractSpinBox:focus { border-color: #277e9c; }"
               "QComboBox::drop-down { border: none; width: 22px; }"
               "QComboBox::down-arrow { image: url(:/kolibra/shell/chevron-down.svg); width: 10px; height: "
               "10px; }"
               "QComboBox QAbstractItemView { color: %3; background: %1; border: 1px solid %2;"
               " selection-background-color: #277e9c; selection-color: white; outline: none; }"
               "QAbstractSpinBox::up-button, QAbstractSpinBox::down-button { border: none; width: 18px;"
               " background: transparent; }"
               "QAbstractSpinBox::up-arrow { image: url(:/kolibra/shell/chevron-up.svg); width: 9px; height: "
               "9px; }"
               "QAbstractSpinBox::down-arrow { image: url(:/kolibra/shell/chevron-down.svg); width: 9px;"
               " height: 9px; }")
        .arg(panel, border, text, muted, rule, field, dark ? "#6f8aa3" : "#8b9caa");
}

} // namespace

// The window must not be null: it is the parent, gives the first geometry and is watched for
// resizing. Labels, boxes and the close button start without a parent and get one when they are
// put into a layout or the scroll area. m_footerBox has to be initialised before m_footer, which
// is built on it.
OverlayDialog::OverlayDialog(QWidget* window, int panelWidth)
    : QWidget(window), m_panelWidth(panelWidth), m_panel(new QFrame(this)), m_eyebrow(new QLabel),
      m_title(new QLabel), m_close(new QPushButton(QStringLiteral("×"))), m_body(new QVBoxLayout),
      m_bodyBox(new QWidget), m_scroll(nullptr), m_footerBox(new QWidget),
      m_footer(new QHBoxLayout(m_footerBox)) {
    // Comes before the style sheet is set, as its rules load the check mark and arrow images from
    // these resources.
    initShellIconResources();
    m_panel->setObjectName(QStringLiteral("overlayPanel"));
    auto* shadow = new QGraphicsDropShadowEffect(m_panel);
    shadow->setOffset(0, 18);
    shadow->setBlurRadius(55);
    // The last value is the alpha: 0x26 is 38 of 255, about 15 percent opaque.
    shadow->setColor(QColor(0x45, 0x60, 0x70, 0x26));
    m_panel->setGraphicsEffect(shadow);

    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("overlayHeader"));
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(18, 12, 12, 12);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    m_eyebrow->setObjectName(QStringLiteral("eyebrow"));
    // The capitals come from the font, so the label's text stays as it was given.
    QFont upper = m_eyebrow->font();
    upper.setCapitalization(QFont::AllUppercase);
    m_eyebrow->setFont(upper);
    m_title->setObjectName(QStringLiteral("title"));
    titles->addWidget(m_eyebrow);
    titles->addWidget(m_title);
    // The stretch gives the titles all spare width and keeps the close button at the right edge.
    headerLayout->addLayout(titles, 1);
    m_close->setObjectName(QStringLiteral("closeIcon"));
    m_close->setCursor(Qt::PointingHandCursor);
    headerLayout->addWidget(m_close, 0, Qt::AlignTop);

    m_bodyBox->setObjectName(QStringLiteral("overlayBody"));
    m_bodyBox->setLayout(m_body);
    m_body->setContentsMargins(18, 14, 18, 14);
    m_body->setSpacing(10);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // The body takes the viewport's width, so wrapping text reflows to the panel, and only
    // vertical scrolling is left.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The body already has its layout at this point, as QScrollArea requires for the widget to
    // show up.
    scroll->setWidget(m_bodyBox);
    // Without its own fill the viewport lets the panel's background show through.
    scroll->viewport()->setAutoFillBackground(false);
    m_scroll = scroll;

    m_footerBox->setObjectName(QStringLiteral("overlayFooter"));
    m_footer->setContentsMargins(18, 10, 18, 10);
    m_footer->setSpacing(8);

    auto* layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header);
    // Only the body stretches and shrinks; the header and footer keep their height, so their
    // buttons stay in view when the body scrolls.
    layout->addWidget(scroll, 1);
    layout->addWidget(m_footerBox);

    connect(m_close, &QPushButton::clicked, this, &OverlayDialog::dismissed);
    // A child widget is not told when its parent is resized, so the window's events are watched
    // instead.
    window->installEventFilter(this);
    setGeometry(window->rect());
    // Light is only the starting point; the owner sets the real theme after construction.
    setDarkTheme(false);
}

void OverlayDialog::setTitles(const QString& eyebrow, const QString& title, const QString& closeTooltip) {
    m_eyebrow->setText(eyebrow);
    // A hidden label takes no room, so a dialog without an eyebrow has its title alone at the top.
    m_eyebrow->setVisible(!eyebrow.isEmpty());
    m_title->setText(title);
    m_close->setToolTip(closeTooltip);
    // The button's text is just a "×", so screen readers are given the tooltip's words.
    m_close->setAccessibleName(closeTooltip);
}

void OverlayDialog::setDarkTheme(bool dark) {
    // Set on the panel, so it reaches everything inside it but not the backdrop, which paintEvent
    // fills by itself.
    m_panel->setStyleSheet(overlayStyleSheet(dark));
}

void OverlayDialog::setFooterShown(bool shown) {
    m_footerBox->setVisible(shown);
}

void OverlayDialog::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Content is usually added after construction, so the panel is measured again now that the
    // size hints include it.
    place();
    // Keyboard users start inside the dialog: Tab then walks its controls.
    m_close->setFocus(Qt::OtherFocusReason);
}

void OverlayDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), overlayBackdropColor());
}

void OverlayDialog::mousePressEvent(QMouseEvent* event) {
    // Presses that the panel's own widgets do not handle also end up here, hence the test against
    // its geometry, which is in the same coordinates as the event. The base class is not called,
    // so the press stays accepted and does not travel on to the window underneath.
    if (m_dismissedByBackdrop && !m_panel->geometry().contains(event->position().toPoint())) {
        emit dismissed();
    }
}

void OverlayDialog::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

bool OverlayDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        // Changing the geometry leads to resizeEvent, which centres the panel again. The event
        // itself is not swallowed, so the window still handles its own resize.
        setGeometry(parentWidget()->rect());
    }
    return QWidget::eventFilter(watched, event);
}

void OverlayDialog::place() {
    // Keeps at least 16 pixels free on each side: a panel width of 600 in a window 500 wide
    // becomes 468, placed at x = 16.
    const int width = std::min(m_panelWidth, this->width() - 32);
    // The scroll area's own hint caps tall content; the panel grows to the body's full height instead.
    const int wanted =
        m_panel->sizeHint().height() - m_scroll->sizeHint().height() + m_bodyBox->sizeHint().height() + 2;
    // If the panel's hint is 360, of which the scroll area counts for 250, and the body needs 700,
    // the wanted height is 360 - 250 + 700 + 2 = 812. In a window 640 high it is cut to 608 and
    // the body scrolls.
    const int height = std::min(wanted, this->height() - 32);
    m_panel->setGeometry((this->width() - width) / 2, (this->height() - height) / 2, width, height);
}

} // namespace kolibra
