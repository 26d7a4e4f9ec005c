/*
 * Checks the main window's frame: its title, sizes and icon, its menus and the files dropped on
 * it. The window is a real MainWindowFrame, while the icon comes from a host client over a command
 * bridge with scripted dialogs and a launcher that opens nothing. The menu tests add a dispatcher
 * and install the actions before showing the window. Input is simulated, and the results are read
 * from the widgets or from the signals they emit.
 */
#include "shell/ui/MainWindowFrame.h"

#include "host/CommandBridge.h"
#include "host/HostClient.h"
#include "host/ProgramVersion.h"
#include "host/ScriptedDialogProvider.h"
#include "shell/ActionDispatcher.h"

#include <QDropEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace kolibra {
namespace {

// Stands in for the system's browser: every launch returns a default Result and opens nothing.
class NoBrowser : public UrlLauncher {
public:
    Result launch(const QString&) override { return {}; }
};

// The dialog provider and the launcher come before the bridge, and the bridge before the host
// client, because each is handed to the next. Destruction runs the other way, so none of them
// loses what it was given while it still exists.
class MainWindowFrameTest : public ::testing::Test {
protected:
    ScriptedDialogProvider dialogs;
    NoBrowser urls;
    CommandBridge bridge{dialogs, urls, UpdateConfig::defaults()};
    HostClient host{bridge};
    MainWindowFrame window;
};

TEST_F(MainWindowFrameTest, LabelTitleSizesAndIcon) {
    EXPECT_EQ(window.objectName(), QStringLiteral("main"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Kolibra (1.3.0)"));
    EXPECT_EQ(window.size(), QSize(1440, 900));
    window.show();
    // The request for 500 x 300 is raised in both directions to the minimum of 980 x 640.
    window.resize(500, 300);
    EXPECT_EQ(window.size(), QSize(980, 640)); // cannot be made smaller
    // The icon arrives from the host's read_app_icon.
    window.showIconWhenRead(host.readAppIcon());
    // The icon is not expected at once, so the wait runs the event loop for up to ten seconds
    // until it is set.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.windowIcon().isNull(); }, 10000));
    // value(0) gives an invalid size when the list is empty, so a missing size fails the
    // comparison instead of reading past the end.
    EXPECT_EQ(window.windowIcon().availableSizes().value(0), QSize(128, 128));
}

TEST_F(MainWindowFrameTest, TheTitleAndTheUpdateCheckTakeTheBuildsVersion) {
    ASSERT_FALSE(programVersion().isEmpty());
    // Whatever the application object says, the title and the host read the one version of the build.
    const QString before = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion(QStringLiteral("0.0.1"));
    // A second window is needed because the fixture's own was built before the false version was
    // set.
    MainWindowFrame other;
    // Restored before the checks, so that a failing one cannot leave the false version behind for
    // other tests.
    QCoreApplication::setApplicationVersion(before);
    EXPECT_EQ(other.windowTitle(), QStringLiteral("Kolibra (%1)").arg(programVersion()));
    EXPECT_EQ(UpdateConfig::defaults().currentVersion, programVersion());
}

/** The frame's menus over a dispatcher whose every command is bound and enabled. */
class MainWindowMenusTest : public MainWindowFrameTest {
protected:
    // The fixture's window already exists here, as base class members are built first. Each action
    // gets an empty operation, so choosing a menu entry in a test has no effect of its own.
    MainWindowMenusTest() {
        for (const Action& action : actionTable()) {
            dispatcher.bind(action.id, [] {});
        }
        window.installActions(dispatcher, Language::Fr);
        window.show();
    }
    DerivedState state;
    ActionDispatcher dispatcher{[this] { return state; }};
};

TEST_F(MainWindowMenusTest, TheMenuBarIsNamedForAssistiveTechnology) {
    EXPECT_EQ(window.menuBar()->accessibleName(), QStringLiteral("Menu principal"));
    // Installing the actions a second time on the same window must replace the French name, as
    // happens when the language changes.
    window.installActions(dispatcher, Language::En);
    EXPECT_EQ(window.menuBar()->accessibleName(), QStringLiteral("Main menu"));
}

TEST_F(MainWindowMenusTest, ASecondPressOnASubmenuEntryClosesItsSubmenu) {
    auto* sounds = window.findChild<QMenu*>(QStringLiteral("soundsMenu"));
    ASSERT_NE(sounds, nullptr);
    // popup returns at once, unlike exec, so the test can go on and send presses to the open menu.
    sounds->popup(window.mapToGlobal(QPoint(40, 40)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sounds->isVisible(); }));
    QAction* rateEntry = nullptr;
    for (QAction* action : sounds->actions()) {
        // Keeps the last entry that has a submenu; entries without one leave the earlier find in
        // place.
        rateEntry = action->menu() ? action : rateEntry;
    }
    ASSERT_NE(rateEntry, nullptr);
    QMenu* rates = rateEntry->menu();
    // The position is in the menu's own coordinates, which is what the presses sent to that menu
    // expect.
    const QPoint entry = sounds->actionGeometry(rateEntry).center();

    QTest::mouseClick(sounds, Qt::LeftButton, {}, entry);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rates->isVisible(); })) << "the first press opens it";
    QTest::mouseClick(sounds, Qt::LeftButton, {}, entry);
    EXPECT_FALSE(rates->isVisible()) << "the second press closes it";
    // Moving over the entry does not open it again behind the user's back.
    QTest::mouseMove(sounds, entry + QPoint(6, 0));
    QTest::mouseMove(sounds, entry + QPoint(12, 1));
    // Keeps the event loop running for a moment, so that a delayed reopening would have happened
    // before the next check.
    QTest::qWait(150);
    EXPECT_FALSE(rates->isVisible());
    EXPECT_TRUE(sounds->isVisible()) << "the menu itself stays open";
    QTest::mouseClick(sounds, Qt::LeftButton, {}, entry);
    EXPECT_TRUE(QTest::qWaitFor([&] { return rates->isVisible(); })) << "a third press opens it again";
    sounds->close();
}

TEST_F(MainWindowFrameTest, DroppedFilesArriveWithFullPathsAndPosition) {
    window.show();
    QSignalSpy dropped(&window, &MainWindowFrame::filesDropped);
    QMimeData mime;
    // Two local files and one remote address: only the local ones may arrive. The text file is
    // passed on too, so the frame does not sort by file type, and the space and the capital
    // extension must survive.
    mime.setUrls({QUrl::fromLocalFile(QStringLiteral("/data/bats/night one/rec 01.WAV")),
                  QUrl::fromLocalFile(QStringLiteral("/data/notes.txt")),
                  QUrl(QStringLiteral("https://example.org/remote.wav"))});
    const QPointF position(321.5, 123.0);
    // The enter event takes whole pixels, while the drop below keeps the fraction, so 321.5 must
    // come through the signal unrounded.
    QDragEnterEvent enter(position.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(position, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &drop);
    ASSERT_EQ(dropped.count(), 1);
    EXPECT_EQ(dropped[0][0].toStringList(), (QStringList{QStringLiteral("/data/bats/night one/rec 01.WAV"),
                                                         QStringLiteral("/data/notes.txt")}));
    EXPECT_EQ(dropped[0][1].toPointF(), position);

    // Text without files is not taken.
    QMimeData text;
    text.setText(QStringLiteral("rec.wav"));
    QDragEnterEvent textEnter(position.toPoint(), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    // Cleared beforehand, so that the flag can be set afterwards only if the window accepted the
    // event.
    textEnter.ignore();
    QCoreApplication::sendEvent(&window, &textEnter);
    EXPECT_FALSE(textEnter.isAccepted());
}

} // namespace
} // namespace kolibra
