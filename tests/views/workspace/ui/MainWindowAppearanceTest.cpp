/*
 * Checks that a language, font or theme change reaches a main window that is already showing, and
 * that failures of outside services are reported in the right place. The fixture shows the window
 * first, and the tests then drive it through its actions and the settings dialog. What they read
 * back is the widgets' text, font and palette. Fake services hold their requests until a test
 * answers them, so a failure arrives exactly when the test wants it.
 */
#include "audio/FakeAudioFiles.h"
#include "shell/FakeProgramServices.h"
#include "shell/KvStore.h"
#include "shell/MemoryKvBackend.h"
#include "shell/SettingsModel.h"
#include "shell/Translator.h"
#include "shell/ui/FrameDialogs.h"
#include "shell/ui/InterfaceFont.h"
#include "shell/ui/PromptOverlay.h"
#include "shell/ui/SettingsDialog.h"
#include "shell/ui/StatusNotice.h"
#include "views/workspace/ui/GuardPrompts.h"
#include "views/workspace/ui/MainWindow.h"
#include "views/workspace/ui/WindowUnderTest.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace kolibra {
namespace {

using test::FakeAudioFiles;
using test::FakeProgramServices;

class MainWindowAppearanceTest : public ::testing::Test, protected test::WindowUnderTest {
protected:
    MainWindowAppearanceTest() { window.show(); }
    // The interface font belongs to the whole application, so it is reset here, even after a test
    // that stopped halfway, and does not leak into the next test.
    ~MainWindowAppearanceTest() override { applyInterfaceFont(false); }

    QStringList menuTitles() {
        QStringList titles;
        for (QAction* action : window.menuBar()->actions()) {
            titles << action->text();
        }
        return titles;
    }
    // A failed ASSERT in this helper ends the helper only, not the test that called it. Events are
    // processed before returning, so callers can check queued effects at once.
    void trigger(ActionId id) {
        ASSERT_TRUE(window.actions().trigger(id));
        QCoreApplication::processEvents();
    }
};

TEST_F(MainWindowAppearanceTest, ALanguageChangeRetranslatesTheWholeWindowAtOnce) {
    EXPECT_TRUE(menuTitles().contains("Settings"));
    EXPECT_EQ(window.findChild<QLabel*>("welcomeTitle")->text(), "Ready for analysis");
    // The dialog is opened before the language changes, so the later checks are made on widgets
    // already built in English.
    trigger(ActionId::SettingsPower);

    trigger(ActionId::LanguageFrench);
    EXPECT_TRUE(menuTitles().contains(translate(Language::Fr, u"menu.settings")))
        << menuTitles().join(", ").toStdString();
    EXPECT_FALSE(menuTitles().contains("Settings"));
    EXPECT_EQ(window.findChild<QLabel*>("welcomeTitle")->text(),
              translate(Language::Fr, u"workspace.welcome.title"));
    SettingsDialog* dialog = window.dialogs().settingsDialog();
    ASSERT_TRUE(dialog); // still open, now in French
    EXPECT_EQ(dialog->findChild<QPushButton*>("applyButton")->text(),
              translate(Language::Fr, u"settings.shell.applyDisplay"));
    // The menus mark the language in use.
    EXPECT_TRUE(window.actions().isHighlighted(ActionId::LanguageFrench));

    trigger(ActionId::LanguageEnglish);
    EXPECT_TRUE(menuTitles().contains("Settings"));

    // A question already asked follows the language too.
    trigger(ActionId::Quit);
    PromptOverlay& quit = window.prompts().quitPrompt();
    ASSERT_TRUE(quit.isVisible());
    EXPECT_EQ(quit.button(0)->text(), "Cancel");
    trigger(ActionId::LanguageFrench);
    EXPECT_EQ(quit.title(), translate(Language::Fr, u"modal.quit.title"));
    EXPECT_EQ(quit.button(0)->text(), translate(Language::Fr, u"common.cancel"));
    EXPECT_EQ(quit.button(1)->text(), translate(Language::Fr, u"modal.quit.confirm"));
    // This test never asks the unsaved question, so its French title shows that prompts not on
    // screen are retranslated too.
    EXPECT_EQ(window.prompts().unsavedPrompt().title(), translate(Language::Fr, u"modal.unsaved.title"));
    QTest::mouseClick(quit.button(0), Qt::LeftButton);
    trigger(ActionId::LanguageEnglish);
}

TEST_F(MainWindowAppearanceTest, DyslexicModeAndThemeApplyOnCommit) {
    trigger(ActionId::SettingsGeneral);
    SettingsDialog* dialog = window.dialogs().settingsDialog();
    ASSERT_TRUE(dialog);
    dialog->findChild<QCheckBox*>("settings.general.dyslexic")->click();
    auto* theme = dialog->findChild<QComboBox*>("settings.theme.label");
    const int dark = theme->findData(QStringLiteral("dark"));
    theme->setCurrentIndex(dark);
    // Qt emits activated only for a user's choice, not for setCurrentIndex, so the test emits it
    // by hand.
    emit theme->activated(dark);
    EXPECT_NE(QApplication::font().family(), "OpenDyslexic"); // drafts change nothing yet

    QTest::mouseClick(dialog->findChild<QPushButton*>("applyButton"), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(dyslexicFontAvailable());
    EXPECT_EQ(QApplication::font().family(), "OpenDyslexic");
    // fontInfo names the font actually found for the label, where font would only repeat the
    // family asked for.
    EXPECT_EQ(window.findChild<QLabel*>("welcomeTitle")->fontInfo().family(), "OpenDyslexic");
    EXPECT_EQ(window.palette().color(QPalette::Window), QColor("#0b121b"));

    // The second click clears the box again, and the font goes back only once this draft is
    // applied as well.
    dialog->findChild<QCheckBox*>("settings.general.dyslexic")->click();
    QTest::mouseClick(dialog->findChild<QPushButton*>("applyButton"), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_NE(QApplication::font().family(), "OpenDyslexic");
}

TEST_F(MainWindowAppearanceTest, StartUpChecksOnceAndLinkFailuresReachTheStatusNotice) {
    ASSERT_EQ(services.updateChecks.size(), 1u);
    QTest::ignoreMessage(QtWarningMsg, "Unable to check for application updates. offline");
    services.updateChecks[0].answer(Failure{"offline"});
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.statusNotice().shownText().isEmpty()); // a failed start-up check shows nothing

    trigger(ActionId::Support);
    QTest::ignoreMessage(QtWarningMsg, "Unable to open the support page. Unable to open the external URL.");
    services.urlOpenings[0].answer(Failure{"Unable to open the external URL."});
    QCoreApplication::processEvents();
    // The notice carries the short message alone, while the logged warning has the service's
    // reason appended.
    EXPECT_EQ(window.statusNotice().error(), "Unable to open the support page.");
}

} // namespace
} // namespace kolibra
