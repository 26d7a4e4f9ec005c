#include "shell/ui/MainWindowFrame.h"

#include "host/CommandBridge.h"
#include "host/HostClient.h"
#include "host/ProgramVersion.h"
#include "host/ScriptedDialogProvider.h"

#include <QDropEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace kolibra {
namespace {

class NoBrowser : public UrlLauncher {
public:
    Result launch(const QString&) override { return {}; }
};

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
    window.resize(500, 300);
    EXPECT_EQ(window.size(), QSize(980, 640)); // cannot be made smaller
    // The icon arrives from the host's read_app_icon.
    window.showIconWhenRead(host.readAppIcon());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.windowIcon().isNull(); }, 10000));
    EXPECT_EQ(window.windowIcon().availableSizes().value(0), QSize(128, 128));
}

TEST_F(MainWindowFrameTest, TheTitleAndTheUpdateCheckTakeTheBuildsVersion) {
    ASSERT_FALSE(programVersion().isEmpty());
    // Whatever the application object says, the title and the host read the one version of the build.
    const QString before = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion(QStringLiteral("0.0.1"));
    MainWindowFrame other;
    QCoreApplication::setApplicationVersion(before);
    EXPECT_EQ(other.windowTitle(), QStringLiteral("Kolibra (%1)").arg(programVersion()));
    EXPECT_EQ(UpdateConfig::defaults().currentVersion, programVersion());
}

TEST_F(MainWindowFrameTest, DroppedFilesArriveWithFullPathsAndPosition) {
    window.show();
    QSignalSpy dropped(&window, &MainWindowFrame::filesDropped);
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QStringLiteral("/data/bats/night one/rec 01.WAV")),
                  QUrl::fromLocalFile(QStringLiteral("/data/notes.txt")),
                  QUrl(QStringLiteral("https://example.org/remote.wav"))});
    const QPointF position(321.5, 123.0);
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
    textEnter.ignore();
    QCoreApplication::sendEvent(&window, &textEnter);
    EXPECT_FALSE(textEnter.isAccepted());
}

} // namespace
} // namespace kolibra
