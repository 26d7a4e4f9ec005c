/*
 * Keeps a guarded pointer to each window under its label, so a window that Qt has deleted reads as
 * null and counts as absent. The other calls look windows up through find, and create does so
 * first, which keeps it from making a second window for a label in use.
 */
#include "shell/ui/WindowRegistry.h"

namespace kolibra {

WindowRegistry::WindowRegistry(QObject* parent) : QObject(parent) {}

void WindowRegistry::addMain(QWidget* window) {
    m_windows.insert(windowTraits(WindowKind::Main).label, window);
}

// `make` must not return null, as its result is used at once. It gets a null parent when the
// parent window is not open.
QWidget* WindowRegistry::create(WindowKind kind, Language language,
                                const std::function<QWidget*(QWidget* parent)>& make) {
    const WindowTraits& traits = windowTraits(kind);
    if (QWidget* existing = find(traits.label)) {
        return existing;
    }
    QWidget* parent = traits.parentLabel ? find(*traits.parentLabel) : nullptr;
    QWidget* window = make(parent);
    // Closing then deletes the window and so frees its label; a window merely hidden would be
    // found by the next create and returned unshown.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(windowTitle(kind, language));
    window->setMinimumSize(traits.minimumSize);
    window->resize(traits.size);
    m_windows.insert(traits.label, window);
    window->show();
    if (traits.takesFocus) {
        window->raise();
        window->activateWindow();
    }
    return window;
}

QWidget* WindowRegistry::find(const QString& label) const {
    const QPointer<QWidget> window = m_windows.value(label);
    return window.data();
}

bool WindowRegistry::bringToFront(const QString& label) {
    QWidget* window = find(label);
    if (!window) {
        return false;
    }
    // Changing the flags hides the window: only when it is set.
    if (window->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
        window->setWindowFlag(Qt::WindowStaysOnTopHint, false);
        window->show();
    }
    window->raise();
    window->activateWindow();
    return true;
}

bool WindowRegistry::setTitle(const QString& label, const QString& title) {
    QWidget* window = find(label);
    if (!window) {
        return false;
    }
    window->setWindowTitle(title);
    return true;
}

bool WindowRegistry::destroy(const QString& label) {
    QWidget* window = find(label);
    if (!window) {
        return false;
    }
    // Removed first, so the label is free even before the window is deleted.
    m_windows.remove(label);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->close();
    return true;
}

} // namespace kolibra
