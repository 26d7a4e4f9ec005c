/*
 * Shows the bundled HTML manual in a text browser and restyles it when the theme changes. The
 * constructor picks the start page, then the first theme; applyTheme turns the theme into a dark
 * or light flag, sets palettes and style sheet, and loads the page. Later theme events and changes
 * of the system preference go through applyTheme too, so m_theme keeps the chosen name and m_dark
 * the result.
 */
#include "shell/ui/DocumentationWindow.h"

#include "shell/CrossWindowEvents.h"
#include "shell/EventBus.h"
#include "shell/KvStore.h"
#include "shell/SettingsConstants.h"
#include "shell/SettingsRules.h"
#include "shell/StorageKeys.h"
#include "shell/ui/ColorSchemeWatcher.h"
#include "shell/ui/Theme.h"

#include <QTextBrowser>
#include <QVBoxLayout>

// The manual is compiled into a static library: its resources register on first use, outside any namespace.
static void initManualOnce() {
    static const bool done = [] {
        Q_INIT_RESOURCE(Manual);
        return true;
    }();
    Q_UNUSED(done);
}

namespace kolibra {

namespace {
QString manualStyleSheet(bool dark) {
    const QString text = dark ? QStringLiteral("#e6edf3") : QStringLiteral("#1b2733");
    const QString accent = dark ? QStringLiteral("#76dbfc") : QStringLiteral("#197b9d");
    return QStringLiteral("body { color: %1; } h1, h2 { color: %2; } a { color: %2; }"
                          " th { background: %3; } td, th { border-color: %4; }")
        .arg(text, accent, dark ? QStringLiteral("#1c2a38") : QStringLiteral("#eef3f6"),
             dark ? QStringLiteral("#273c50") : QStringLiteral("#cfd9e0"));
}
} // namespace

QString DocumentationWindow::startPage(const std::optional<QString>& storedLanguage) {
    // Only an exact "fr" selects French: "FR" or "fr-CA" opens the English page.
    const bool french = storedLanguage && *storedLanguage == u"fr";
    return french ? QStringLiteral("docs/fr/index.html") : QStringLiteral("docs/en/index.html");
}

DocumentationWindow::DocumentationWindow(const WindowArguments& arguments, EventBus& bus, KvStore& store,
                                         QWidget* parent)
    : QWidget(parent, Qt::Window), m_browser(new QTextBrowser(this)),
      m_colorScheme(new ColorSchemeWatcher(this)) {
    initManualOnce();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    m_browser->setOpenExternalLinks(false);
    m_browser->setAcceptDrops(false);
    const QString page = arguments.language
                             ? (*arguments.language == Language::Fr ? QStringLiteral("docs/fr/index.html")
                                                                    : QStringLiteral("docs/en/index.html"))
                             : startPage(store.getItem(storageKey::language));
    // Set before applyTheme, which loads this page while the browser has no source yet.
    m_source = QUrl(QStringLiteral("qrc:/") + page);
    // A stored theme counts only if it is in the themes list; the argument goes first and skips
    // that check.
    const auto storedTheme = store.getItem(storageKey::theme);
    applyTheme(arguments.theme.value_or(
        storedTheme && isOneOf(themes, QStringView(*storedTheme)) ? *storedTheme : QStringLiteral("auto")));
    bus.listen(event::themeChanged, this, [this](const QJsonValue& payload) {
        if (const auto theme = event::readTheme(payload)) {
            applyTheme(*theme);
        }
    });
    // applyTheme asks the watcher itself, so the signal's value is not needed; m_theme stays the
    // same, "auto" included.
    connect(m_colorScheme, &ColorSchemeWatcher::prefersDarkChanged, this, [this] { applyTheme(m_theme); });
}

void DocumentationWindow::applyTheme(const QString& theme) {
    m_theme = theme;
    m_dark = isDarkTheme(theme, m_colorScheme->prefersDark());
    setPalette(themePalette(m_dark));
    m_browser->setPalette(themePalette(m_dark));
    m_browser->document()->setDefaultStyleSheet(manualStyleSheet(m_dark));
    // The style sheet applies when a page is parsed: load the page again, keeping the place.
    const QUrl current = m_browser->source().isEmpty() ? m_source : m_browser->source();
    // Clearing first forces a new parse: setSource may keep the document when the URL is the one
    // already shown.
    m_browser->clear();
    m_browser->setSource(current);
}

} // namespace kolibra
