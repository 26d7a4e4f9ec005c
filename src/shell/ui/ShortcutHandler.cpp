#include "shell/ui/ShortcutHandler.h"

#include "shell/ActionDispatcher.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace kolibra {

ShortcutHandler::ShortcutHandler(QWidget& window, ActionDispatcher& dispatcher)
    : QObject(&window), m_window(window), m_dispatcher(dispatcher) {
    // Application-wide, so that keys reach the table whichever child of the window has the focus.
    qApp->installEventFilter(this);
}

ShortcutHandler::~ShortcutHandler() {
    qApp->removeEventFilter(this);
}

bool ShortcutHandler::takesTyping(const QWidget* focus) {
    return qobject_cast<const QLineEdit*>(focus) || qobject_cast<const QTextEdit*>(focus) ||
           qobject_cast<const QPlainTextEdit*>(focus) || qobject_cast<const QAbstractSpinBox*>(focus) ||
           qobject_cast<const QComboBox*>(focus);
}

bool ShortcutHandler::eventFilter(QObject* watched, QEvent* event) {
    // An open menu or list takes its own keys (Escape closes it, letters pick its items).
    if (event->type() != QEvent::KeyPress || !m_window.isActiveWindow() ||
        QApplication::activePopupWidget() || takesTyping(QApplication::focusWidget())) {
        return QObject::eventFilter(watched, event);
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    // Space presses a button or ticks a box that has the keyboard focus, as everywhere else.
    if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier &&
        qobject_cast<const QAbstractButton*>(QApplication::focusWidget())) {
        return QObject::eventFilter(watched, event);
    }
    const KeyChord chord{key->key(), key->modifiers().testFlag(Qt::ControlModifier),
                         key->modifiers().testFlag(Qt::ShiftModifier)};
    const Action* action = actionForKey(chord);
    if (!action) {
        return QObject::eventFilter(watched, event);
    }
    // A command's key is the window's whether or not the command can run now: a disabled one does
    // nothing, and its key does not fall through to the focused widget (Space pressing a toolbar button,
    // Delete or an arrow acting on a slider).
    const bool ran = m_dispatcher.trigger(action->id);
    return ran || !action->keyPassesWhenDisabled || QObject::eventFilter(watched, event);
}

} // namespace kolibra
