#pragma once

#include "shell/Language.h"
#include "shell/WindowKind.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace kolibra {

/**
 * The program's windows by label. Windows are made here with their size, minimum size, title and parent
 * from the window table, found again, brought to the front and destroyed; there is no other way to move
 * or resize them. A window that closes leaves the registry by itself.
 */
class WindowRegistry : public QObject {
    Q_OBJECT

public:
    explicit WindowRegistry(QObject* parent = nullptr);

    /** Registers the main window (made by the program at start-up). */
    void addMain(QWidget* window);

    /**
     * Makes the window of `kind` with `make(parent)` (the parent window of its table entry, if any), sizes,
     * titles and shows it, focusing it when its entry says so. An existing window of that label is kept.
     */
    QWidget* create(WindowKind kind, Language language, const std::function<QWidget*(QWidget* parent)>& make);

    QWidget* find(const QString& label) const;
    bool exists(const QString& label) const { return find(label) != nullptr; }
    /** Clears always-on-top, raises and focuses; false when no window has that label. */
    bool bringToFront(const QString& label);
    bool setTitle(const QString& label, const QString& title);
    /** Closes the window for good; false when no window has that label. */
    bool destroy(const QString& label);

private:
    QHash<QString, QPointer<QWidget>> m_windows;
};

} // namespace kolibra
