#pragma once

#include <QObject>

class QWidget;

namespace kolibra {

class ActionDispatcher;

/**
 * The window's keyboard shortcuts: a key press anywhere in `window` runs the action the table binds to
 * it, unless the focus is in a text field, a spin box or a choice list, where keys belong to the field,
 * or a menu is open. A command's key is taken even while the command is disabled.
 */
class ShortcutHandler : public QObject {
    Q_OBJECT

public:
    ShortcutHandler(QWidget& window, ActionDispatcher& dispatcher);
    ~ShortcutHandler() override;

    /** Whether keys typed into `focus` belong to it rather than to the window's shortcuts. */
    static bool takesTyping(const QWidget* focus);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& m_window;
    ActionDispatcher& m_dispatcher;
};

} // namespace kolibra
