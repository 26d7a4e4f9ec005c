/*
 * Opens the manual window on an in-memory store and an event bus and reads back the text it
 * displays. The language comes from the window's arguments; the theme comes from there too, or
 * from the store when the argument is missing, and later from events on the bus. The start page is
 * checked separately through a static function that needs no window.
 */
#include "shell/ui/DocumentationWindow.h"

#include "shell/CrossWindowEvents.h"
#include "shell/EventBus.h"
#include "shell/KvStore.h"
#include "shell/MemoryKvBackend.h"
#include "shell/StorageKeys.h"

#include <QTest>
#include <QTextBrowser>
#include <gtest/gtest.h>

namespace kolibra {
namespace {

// Each test declares this before its window, so store and bus outlive the window that refers to
// them.
struct Fixture {
    KvStore store{std::make_unique<MemoryKvBackend>(std::make_shared<MemoryKvBackend::Disk>())};
    EventBus bus;
};

TEST(DocumentationWindow, ShowsTheManualOfTheLanguageWithEverySection) {
    const struct {
        Language language;
        const char* heading;
        const char* shortcuts;
    } cases[] = {{Language::En, "Kolibra user manual", "Keyboard shortcuts"},
                 {Language::Fr, "Manuel d'utilisation de Kolibra", "Raccourcis clavier"}};
    for (const auto& c : cases) {
        Fixture f;
        DocumentationWindow window({WindowKind::Documentation, c.language, QStringLiteral("light"), {}},
                                   f.bus, f.store);
        const QString text = window.browser().toPlainText();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.heading))) << text.left(200).toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.shortcuts)));
        // The French manual may write Shift as Maj, so either spelling is accepted.
        EXPECT_TRUE(text.contains(QStringLiteral("Ctrl+Shift+P")) ||
                    text.contains(QStringLiteral("Ctrl+Maj+P")));
        EXPECT_FALSE(window.isDark());
    }
}

TEST(DocumentationWindow, FollowsTheThemeAndIgnoresUnknownOnes) {
    Fixture f;
    // Has to be stored before the window is built, because the constructor settles the first theme
    // when none is passed.
    f.store.setItem(storageKey::theme, QStringLiteral("dark"));
    DocumentationWindow window({WindowKind::Documentation, Language::En, std::nullopt, {}}, f.bus, f.store);
    EXPECT_TRUE(window.isDark()) << "the stored theme without an argument";
    f.bus.emitEvent(event::themeChanged, QStringLiteral("light"));
    // Lets a theme change that waits in the event queue take effect before it is checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(window.isDark());
    f.bus.emitEvent(event::themeChanged, QStringLiteral("sepia"));
    QCoreApplication::processEvents();
    // An unknown name leaves the last valid theme, light, in force.
    EXPECT_FALSE(window.isDark());
    EXPECT_TRUE(window.browser().toPlainText().contains(QStringLiteral("Kolibra user manual")));
}

TEST(DocumentationWindow, StartPageFollowsTheStoredLanguage) {
    EXPECT_EQ(DocumentationWindow::startPage(QStringLiteral("fr")), QStringLiteral("docs/fr/index.html"));
    // A language without a manual and a missing value both fall back to English.
    EXPECT_EQ(DocumentationWindow::startPage(QStringLiteral("de")), QStringLiteral("docs/en/index.html"));
    EXPECT_EQ(DocumentationWindow::startPage(std::nullopt), QStringLiteral("docs/en/index.html"));
}

} // namespace
} // namespace kolibra
