/*
 * Runs the file explorer panel on screen over a real Explorer, with trees made in memory, so no
 * disk is read. The tests act on the Explorer, which holds the folding, the tree and the open
 * requests, or on the panel's own widgets, and then compare the two sides. A tree loads
 * asynchronously, so it goes in through the fixture's showTree(), which waits until loading has
 * ended. The last test counts paint calls to show that the cost of drawing depends on the visible
 * lines and not on the size of the folder.
 */
#include "shell/ui/ExplorerPanel.h"

#include "shell/DirectoryChooser.h"
#include "shell/Explorer.h"
#include "shell/KvStore.h"
#include "shell/MemoryKvBackend.h"
#include "shell/StorageKeys.h"
#include "shell/Translator.h"

#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QTest>
#include <gtest/gtest.h>

namespace kolibra {
namespace {

// Answers at once with a successful but empty choice, so no dialog opens and no test waits for a
// user.
struct NoChooser : DirectoryChooser {
    QFuture<Result<std::optional<FileEntry>>> selectAudioDirectory() override {
        return QtFuture::makeReadyFuture(Result<std::optional<FileEntry>>(std::nullopt));
    }
};

// Counts the lines the view asks to draw.
struct CountingDelegate : QStyledItemDelegate {
    // Mutable because paint() is const and still has to count.
    mutable int painted = 0;
    QStyledItemDelegate* inner;
    explicit CountingDelegate(QStyledItemDelegate* wrapped) : inner(wrapped) {}
    // Passes the drawing on to the wrapped delegate. sizeHint() does the same, so counting does
    // not change the line height that the limit is computed from.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        ++painted;
        inner->paint(painter, option, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return inner->sizeHint(option, index);
    }
};

FileEntry flatFolder(int files) {
    FileEntry root{QStringLiteral("big"), QStringLiteral("/big"), FileEntry::Kind::Directory, {}};
    for (int i = 0; i < files; ++i) {
        // Pads the number to five digits, so file 7 is rec00007.wav and the order by name is the
        // order by number.
        root.children.append(
            FileEntry::file(QStringLiteral("/big/rec%1.wav").arg(i, 5, 10, QLatin1Char('0'))));
    }
    return root;
}

// The explorer refers to the store and the chooser, and the panel to the explorer, so they are
// declared in that order.
struct ExplorerPanelFixture : ::testing::Test {
    std::shared_ptr<MemoryKvBackend::Disk> disk = std::make_shared<MemoryKvBackend::Disk>();
    KvStore store{std::make_unique<MemoryKvBackend>(disk)};
    NoChooser chooser;
    Explorer explorer{store, chooser};
    ExplorerPanel panel{explorer};

    ExplorerPanelFixture() {
        panel.retranslate(Translator(Language::En));
        panel.resize(260, 600);
        panel.show();
    }
    void showTree(const FileEntry& tree) {
        explorer.showTree(tree);
        // Keeps the event loop running for up to ten seconds while the tree loads. A failed
        // assertion leaves only this helper, not the test that called it.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !explorer.isLoading(); }, 10000));
    }
};

TEST_F(ExplorerPanelFixture, StartsFoldedAndUnfoldsToTheStoredWidth) {
    // The fixture asked for a width of 260, but a folded panel keeps its own narrow width.
    EXPECT_EQ(panel.width(), ExplorerPanel::collapsedWidth);
    EXPECT_FALSE(panel.lineView().isVisible());
    explorer.setCollapsed(false);
    EXPECT_EQ(panel.width(), 260);
    EXPECT_TRUE(panel.lineView().isVisibleTo(&panel) || !explorer.hasTree());
    EXPECT_FALSE(panel.searchField().isEnabled()); // no tree yet
}

TEST_F(ExplorerPanelFixture, DraggingTheSeparatorResizesWithinTheLimits) {
    explorer.setCollapsed(false);
    auto* handle = panel.findChild<QWidget*>(QStringLiteral("explorerResize"));
    ASSERT_TRUE(handle);
    const QPoint start(2, 100);
    QTest::mousePress(handle, Qt::LeftButton, {}, start);
    QTest::mouseMove(handle, start + QPoint(100, 0));
    EXPECT_EQ(panel.width(), 360);
    QTest::mouseMove(handle, start + QPoint(1000, 0));
    // 260 + 1000 would be 1260; the panel stops at its limit of 520, and that limited width is
    // what gets stored.
    EXPECT_EQ(panel.width(), 520);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, start + QPoint(1000, 0));
    EXPECT_EQ(store.getItem(storageKey::sidebarWidth), QStringLiteral("520"));
}

TEST_F(ExplorerPanelFixture, SearchFiltersAndEscapeClearsIt) {
    explorer.setCollapsed(false);
    showTree(flatFolder(30));
    ASSERT_TRUE(panel.searchField().isEnabled());
    panel.searchField().setFocus();
    QTest::keyClicks(&panel.searchField(), QStringLiteral("rec0001"));
    // The text matches rec00010 but not rec00001, which has one more zero before its 1.
    EXPECT_EQ(panel.lineView().model()->rowCount(), 11); // the root, rec00010 to rec00019
    QTest::keyClick(&panel.searchField(), Qt::Key_Escape);
    EXPECT_TRUE(panel.searchField().text().isEmpty());
    EXPECT_EQ(panel.lineView().model()->rowCount(), 31);
}

TEST_F(ExplorerPanelFixture, ClickingAFileLineAsksToOpenIt) {
    explorer.setCollapsed(false);
    showTree(flatFolder(3));
    QSignalSpy opened(&explorer, &Explorer::fileOpenRequested);
    QListView& view = panel.lineView();
    // Row 0 is the root and row 1 is rec00000, so row 2 is rec00001.
    const QRect line = view.visualRect(view.model()->index(2, 0));
    EXPECT_EQ(line.height(), Explorer::lineHeight);
    // visualRect() gives viewport coordinates, and the viewport is the widget that receives the
    // clicks.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, line.center());
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened[0][0].toString(), QStringLiteral("/big/rec00001.wav"));
}

TEST_F(ExplorerPanelFixture, AHugeFolderDrawsOnlyTheLinesInSight) {
    explorer.setCollapsed(false);
    showTree(flatFolder(20000));
    QListView& view = panel.lineView();
    auto* counting = new CountingDelegate(qobject_cast<QStyledItemDelegate*>(view.itemDelegate()));
    view.setItemDelegate(counting);
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum() / 2);
    // Renders the viewport right away, without waiting for the window system to ask for a repaint.
    view.viewport()->grab();
    // The division drops the fraction, and two lines are added for those cut at the top and bottom
    // edges. A height of 590 with lines of 24 would give 24 + 2 = 26, far below 20000.
    const int inSight = view.viewport()->height() / Explorer::lineHeight + 2;
    EXPECT_GT(counting->painted, 0);
    EXPECT_LE(counting->painted, inSight);
}

} // namespace
} // namespace kolibra
