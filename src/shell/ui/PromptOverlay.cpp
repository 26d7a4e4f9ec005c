/*
 * Asks a question over the whole window and reports the answer by signal. The owner calls
 * setContent() and then open(), which puts an event filter on the application, sizes the overlay
 * and shows it. From then on key presses for this window go to handleKey(), which moves the focus
 * among the buttons or clicks the focused one. A click emits buttonClicked() with the button's
 * index; nothing here hides the prompt afterwards, so that is left to the owner.
 */
#include "shell/ui/PromptOverlay.h"

#include "shell/ui/Theme.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace kolibra {

namespace {

constexpr int panelWidth = 420;

// Danger and Primary look the same in both themes; Plain leaves the switch and takes its colours
// from the theme.
QString buttonStyle(PromptOverlay::ButtonStyle style, bool dark) {
    switch (style) {
    case PromptOverlay::ButtonStyle::Danger:
        return QStringLiteral(
            "QPushButton { background: #c0392b; color: white; border: none; border-radius: 4px;"
            " padding: 6px 16px; }");
    case PromptOverlay::ButtonStyle::Primary:
        return QStringLiteral(
            "QPushButton { background: #277e9c; color: white; border: none; border-radius: 4px;"
            " padding: 6px 16px; }");
    case PromptOverlay::ButtonStyle::Plain:
        break;
    }
    return dark ? QStringLiteral(
                      "QPushButton { background: #1c2a3a; color: #dbe8fa; border: 1px solid #34536b;"
                      " border-radius: 4px; padding: 6px 16px; }")
                : QStringLiteral("QPushButton { background: white; color: #3d5060; border: 1px solid #d2dce4;"
                                 " border-radius: 4px; padding: 6px 16px; }");
}

} // namespace

// m_panel is declared before the labels and the button row in the class, so it already exists when
// they take it as their parent.
PromptOverlay::PromptOverlay(QWidget* window)
    : QWidget(window), m_panel(new QFrame(this)), m_title(new QLabel(m_panel)),
      m_message(new QLabel(m_panel)), m_buttonRow(new QWidget(m_panel)) {
    m_panel->setObjectName(QStringLiteral("promptPanel"));
    m_title->setObjectName(QStringLiteral("promptTitle"));
    m_message->setObjectName(QStringLiteral("promptMessage"));
    m_message->setWordWrap(true);
    auto* rowLayout = new QHBoxLayout(m_buttonRow);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    // The stretch comes first, so buttons added later are pushed to the right edge.
    rowLayout->addStretch(1);
    auto* layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(12);
    layout->addWidget(m_title);
    layout->addWidget(m_message);
    layout->addWidget(m_buttonRow);
    window->installEventFilter(this);
    applyTheme(false);
    hide();
}

void PromptOverlay::setContent(const QString& title, const QString& message, const QList<Button>& buttons) {
    m_title->setText(title);
    m_message->setText(message);
    // Deleting the old buttons also takes them out of the row's layout. m_buttons and m_styles are
    // cleared and filled together, because the same index must mean the same button in both.
    qDeleteAll(m_buttons);
    m_buttons.clear();
    m_styles.clear();
    for (const Button& shown : buttons) {
        auto* button = new QPushButton(shown.text, m_buttonRow);
        const int index = int(m_buttons.size());
        // The index is captured by value when the button is made, so the first button in the list
        // reports 0, the second 1.
        connect(button, &QPushButton::clicked, this, [this, index] { emit buttonClicked(index); });
        m_buttonRow->layout()->addWidget(button);
        m_buttons.append(button);
        m_styles.append(shown.style);
    }
    // The new buttons have no style sheet yet; the remembered theme supplies it.
    applyTheme(m_dark);
}

void PromptOverlay::applyTheme(bool dark) {
    m_dark = dark;
    m_panel->setStyleSheet(
        dark
            ? QStringLiteral(
                  "QFrame#promptPanel { background: #111b28; border: 1px solid #34536b; border-radius: 6px; }"
                  "QLabel { color: #dbe8fa; background: transparent; }"
                  "QLabel#promptTitle { font-size: 15px; font-weight: 600; }")
            : QStringLiteral(
                  "QFrame#promptPanel { background: white; border: 1px solid #d2dce4; border-radius: 6px; }"
                  "QLabel { color: #3d5060; background: transparent; }"
                  "QLabel#promptTitle { font-size: 15px; font-weight: 600; }"));
    for (qsizetype i = 0; i < m_buttons.size(); ++i) {
        m_buttons[i]->setStyleSheet(buttonStyle(m_styles[i], dark));
    }
}

void PromptOverlay::open() {
    // Installed again, so that this filter sees keys before the window's shortcuts do.
    qApp->removeEventFilter(this);
    qApp->installEventFilter(this);
    // The geometry has to be set before place(), which measures the overlay to centre the panel.
    setGeometry(parentWidget()->rect());
    place();
    show();
    raise();
    // With several primary buttons the last one ends up focused. With none, the focus stays where
    // it was.
    for (qsizetype i = 0; i < m_buttons.size(); ++i) {
        if (m_styles[i] == ButtonStyle::Primary) {
            m_buttons[i]->setFocus();
        }
    }
}

QString PromptOverlay::title() const {
    return m_title->text();
}

QString PromptOverlay::message() const {
    return m_message->text();
}

QPushButton* PromptOverlay::button(int index) const {
    return index >= 0 && index < m_buttons.size() ? m_buttons[index] : nullptr;
}

void PromptOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), overlayBackdropColor());
}

void PromptOverlay::mousePressEvent(QMouseEvent* event) {
    if (!m_panel->geometry().contains(event->position().toPoint())) {
        emit backdropPressed();
    }
}

void PromptOverlay::place() {
    const int width = std::min(panelWidth, this->width() - 32);
    m_panel->setFixedWidth(width);
    // The wrapped message makes the height depend on the width, so heightForWidth() is asked
    // first; a result of zero or less means it has no answer, and the size hint serves instead.
    const int height =
        m_panel->heightForWidth(width) > 0 ? m_panel->heightForWidth(width) : m_panel->sizeHint().height();
    m_panel->setGeometry((this->width() - width) / 2, (this->height() - height) / 2, width, height);
}

bool PromptOverlay::handleKey(QKeyEvent* key) {
    switch (key->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
        // The index is -1 when the focus is on no button of this prompt. Adding the size before
        // the remainder wraps both ways: of three buttons, Tab on the last gives (2 + 1 + 3) % 3 =
        // 0, Shift+Tab on the first gives (0 - 1 + 3) % 3 = 2, and Tab from outside gives 0.
        const qsizetype at = m_buttons.indexOf(qobject_cast<QPushButton*>(QApplication::focusWidget()));
        const qsizetype step = key->key() == Qt::Key_Tab ? 1 : -1;
        if (!m_buttons.isEmpty()) {
            m_buttons[(at + step + m_buttons.size()) % m_buttons.size()]->setFocus();
        }
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
            focused && m_buttons.contains(focused)) {
            focused->click();
        }
        return true;
    default:
        // Other keys are swallowed too, Escape among them, so no key but those above has an effect
        // here.
        return true;
    }
}

// Sees events of the whole application once open() has run. Keys for other top-level windows pass
// through, since their window() differs, and so do keys sent to objects that are not widgets.
bool PromptOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        place();
    }
    // Keys for this window never reach its commands while the question is open.
    if (event->type() == QEvent::KeyPress && isVisible() && qobject_cast<QWidget*>(watched) &&
        static_cast<QWidget*>(watched)->window() == window()) {
        return handleKey(static_cast<QKeyEvent*>(event));
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace kolibra
