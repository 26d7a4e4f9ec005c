#pragma once

#include "shell/WindowArguments.h"

#include <QUrl>
#include <QWidget>
#include <optional>

class QTextBrowser;

namespace kolibra {

class ColorSchemeWatcher;
class EventBus;
class KvStore;

/**
 * The user manual, bundled with the program, in the reader's language and in the main window's theme:
 * its `theme` argument, else the stored theme, else "auto" following the system; later themes arrive
 * with "theme-changed".
 */
class DocumentationWindow : public QWidget {
    Q_OBJECT

public:
    DocumentationWindow(const WindowArguments& arguments, EventBus& bus, KvStore& store,
                        QWidget* parent = nullptr);

    /** The manual's start page for a stored language ("en" when absent or unknown): "docs/<lang>/index.html".
     */
    static QString startPage(const std::optional<QString>& storedLanguage);

    QTextBrowser& browser() { return *m_browser; }
    bool isDark() const { return m_dark; }

private:
    void applyTheme(const QString& theme);

    QTextBrowser* m_browser;
    ColorSchemeWatcher* m_colorScheme;
    QString m_theme;
    bool m_dark = false;
    QUrl m_source;
};

} // namespace kolibra
