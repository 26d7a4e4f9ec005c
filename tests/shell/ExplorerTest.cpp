/*
 * Drives the folder explorer over an in-memory store and a folder dialog answered by hand, then
 * reads the outcome from its lines, stored keys and signals. A tree arrives through showTree or
 * through a dialog opened by chooseFolder, and tests let the event loop run until isLoading()
 * drops before they look at the result. A line refers to its tree node by index, so names are
 * looked up in the explorer's current tree. The fixture's disk outlives the store and the
 * explorer, which lets a second start() play a new program launch over the same saved entries.
 */
#include "shell/Explorer.h"

#include "MemoryKvBackend.h"
#include "shell/DirectoryChooser.h"
#include "shell/ExplorerLinesModel.h"
#include "shell/KvStore.h"
#include "shell/StorageKeys.h"

#include <QAbstractItemModelTester>
#include <QPromise>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace kolibra;

namespace {

// The path is built from the parent, so "/night/2023/bats" and "noctule.wav" give
// "/night/2023/bats/noctule.wav". The parent must not end in a slash, or the path would hold two.
FileEntry file(const QString& parent, const QString& name) {
    return {name, parent + u'/' + name, FileEntry::Kind::File, {}};
}

// An empty parent makes a root: "" and "night" give "/night". The children are taken as they are,
// so the caller must have built their paths under this same folder.
FileEntry folder(const QString& parent, const QString& name, QList<FileEntry> children) {
    return {name, parent + u'/' + name, FileEntry::Kind::Directory, std::move(children)};
}

// /night
//   2023/            (folder first, as the host sorts)
//     bats/
//       Pipistrelle_01.wav
//       noctule.wav
//     birds/
//       robin.wav
//   alone.wav
FileEntry nightTree() {
    const QString root = QStringLiteral("/night");
    const QString year = root + QStringLiteral("/2023");
    return folder(QString(), QStringLiteral("night"),
                  {folder(root, QStringLiteral("2023"),
                          {folder(year, QStringLiteral("bats"),
                                  {file(year + QStringLiteral("/bats"), QStringLiteral("Pipistrelle_01.wav")),
                                   file(year + QStringLiteral("/bats"), QStringLiteral("noctule.wav"))}),
                           folder(year, QStringLiteral("birds"),
                                  {file(year + QStringLiteral("/birds"), QStringLiteral("robin.wav"))})}),
                   file(root, QStringLiteral("alone.wav"))});
}

// A folder dialog whose answers the test settles by hand.
struct FakeChooser : DirectoryChooser {
    // One promise per dialog call, kept in call order, so a test can settle the second call before
    // the first.
    std::vector<std::shared_ptr<QPromise<Result<std::optional<FileEntry>>>>> asked;

    QFuture<Result<std::optional<FileEntry>>> selectAudioDirectory() override {
        asked.push_back(std::make_shared<QPromise<Result<std::optional<FileEntry>>>>());
        asked.back()->start();
        return asked.back()->future();
    }
    void answer(std::size_t call, Result<std::optional<FileEntry>> result) {
        // The index is not checked: the dialog must have been asked for at least call + 1 times.
        // The result goes in before finish(), because a finished promise takes no more results.
        asked[call]->addResult(std::move(result));
        asked[call]->finish();
    }
};

// The explorer is built on the store and the chooser and is declared after them, so it is
// destroyed before either.
struct ExplorerFixture : ::testing::Test {
    std::shared_ptr<MemoryKvBackend::Disk> disk = std::make_shared<MemoryKvBackend::Disk>();
    std::unique_ptr<KvStore> store;
    FakeChooser chooser;
    std::unique_ptr<Explorer> explorer;

    // Called again inside a test, this plays a new launch: memory is rebuilt and the disk stays.
    // The new store is created before the assignment destroys the old one, so a test must flush()
    // first if the new launch is to find its changes.
    void start() {
        store = std::make_unique<KvStore>(std::make_unique<MemoryKvBackend>(disk));
        explorer = std::make_unique<Explorer>(*store, chooser);
    }
    void SetUp() override { start(); }

    void showAndWait(const FileEntry& tree) {
        explorer->showTree(tree);
        // The condition is polled while events are processed, which the loading needs in order to
        // finish. On a timeout the assertion leaves this helper, not the calling test.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !explorer->isLoading(); }));
    }
    QStringList shownNames() const {
        QStringList names;
        for (const ExplorerLine& line : explorer->lines()) {
            // Two spaces per level, so robin.wav at depth 3 appears as six spaces and its name.
            // This lets one string list check order, nesting and visibility together.
            names << QString(line.depth * 2, u' ') + explorer->tree()->nodes()[std::size_t(line.node)].name;
        }
        return names;
    }
    // Gives the first shown line with that name, or -1 when folding or a search hides it. A row is
    // good only until the lines change, so tests look it up again before each use by name.
    int rowOf(const QString& name) const {
        for (std::size_t row = 0; row < explorer->lines().size(); ++row) {
            if (explorer->tree()->nodes()[std::size_t(explorer->lines()[row].node)].name == name) {
                return int(row);
            }
        }
        return -1;
    }
};

TEST(ExplorerWidth, StoredValuesAreClampedAndNonNumbersGiveTheMinimum) {
    // The width stays between 260 and 520: 900 falls to 520, 100 rises to 260 and 333.5 keeps its
    // fraction. Spaces around a number are accepted, but "300px" gives 260, so a leading number is
    // not enough. The "nan" case matters because NaN compares false with both limits and could
    // slip through a plain clamp.
    const struct {
        std::optional<QString> stored;
        double width;
    } cases[] = {
        {std::nullopt, 260},
        {QStringLiteral("900"), 520},
        {QStringLiteral("abc"), 260},
        {QStringLiteral(""), 260},
        {QStringLiteral("100"), 260},
        {QStringLiteral("333.5"), 333.5},
        {QStringLiteral(" 400 "), 400},
        {QStringLiteral("nan"), 260},
        {QStringLiteral("300px"), 260},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(storedExplorerWidth(c.stored), c.width)
            << c.stored.value_or(QStringLiteral("<absent>")).toStdString();
    }
}

TEST_F(ExplorerFixture, WidthChangesAreClampedStoredAndIgnoredWhileFolded) {
    EXPECT_TRUE(explorer->isCollapsed());
    // The explorer starts folded, so this request leaves the width at 260 and writes no key.
    explorer->setWidth(400);
    EXPECT_EQ(explorer->width(), 260);
    EXPECT_FALSE(store->getItem(storageKey::sidebarWidth));

    explorer->setCollapsed(false);
    explorer->setWidth(412.5);
    EXPECT_EQ(store->getItem(storageKey::sidebarWidth), QStringLiteral("412.5"));
    // The stored text is the clamped width, not the requested one: 2000 is saved as "520".
    explorer->setWidth(2000);
    EXPECT_EQ(explorer->width(), 520);
    EXPECT_EQ(store->getItem(storageKey::sidebarWidth), QStringLiteral("520"));

    // The width survives a new launch; folding does not.
    store->flush();
    start();
    EXPECT_EQ(explorer->width(), 520);
    EXPECT_TRUE(explorer->isCollapsed());
}

TEST_F(ExplorerFixture, ANewTreeShowsEveryFolderUnfoldedAndStoresItsPath) {
    // Created before the tree is shown, so the count of 1 below means that the whole tree is
    // announced once, not once per file.
    QSignalSpy filesChanged(explorer.get(), &FileListSource::filesChanged);
    showAndWait(nightTree());
    EXPECT_EQ(shownNames(),
              (QStringList{"night", "  2023", "    bats", "      Pipistrelle_01.wav", "      noctule.wav",
                           "    birds", "      robin.wav", "  alone.wav"}));
    // Direct children only: 2023 and alone.wav, not the files further down.
    EXPECT_EQ(explorer->lines()[0].shownChildren, 2);
    EXPECT_EQ(store->getItem(storageKey::currentDirectory), QStringLiteral("/night"));
    EXPECT_EQ(filesChanged.count(), 1);

    // The user folds 2023, then another directory opens: all its folders are unfolded again.
    explorer->activateLine(rowOf(QStringLiteral("2023")));
    EXPECT_EQ(shownNames(), (QStringList{"night", "  2023", "  alone.wav"}));
    EXPECT_FALSE(explorer->lines()[1].expanded);
    // The tree has the same paths as before, and still the fold on 2023 is not carried over: eight
    // lines return.
    showAndWait(nightTree());
    EXPECT_EQ(explorer->lines().size(), 8u);
}

TEST_F(ExplorerFixture, ANewLaunchStartsWithoutTheFolderOfTheLastOne) {
    showAndWait(nightTree());
    ASSERT_EQ(store->getItem(storageKey::currentDirectory), QStringLiteral("/night"));
    store->flush();
    // The path was flushed and so is on the disk, yet after this launch the new store no longer
    // has the key. The sidebar width, in contrast, survives the same steps.
    start();
    EXPECT_FALSE(explorer->tree());
    EXPECT_FALSE(store->getItem(storageKey::currentDirectory)) << "the table would match against it";
}

TEST_F(ExplorerFixture, FoldingADirectoryHidesItsWholeSubtree) {
    showAndWait(nightTree());
    // Folding bats removes its two files, from eight lines to six, and leaves its sibling birds
    // open.
    explorer->activateLine(rowOf(QStringLiteral("bats")));
    EXPECT_EQ(shownNames(),
              (QStringList{"night", "  2023", "    bats", "    birds", "      robin.wav", "  alone.wav"}));
    explorer->activateLine(rowOf(QStringLiteral("bats")));
    EXPECT_EQ(explorer->lines().size(), 8u);
}

TEST_F(ExplorerFixture, SearchKeepsTheDirectoryChainDownToEachMatch) {
    showAndWait(nightTree());
    explorer->activateLine(rowOf(QStringLiteral("2023"))); // folded by the user: the search ignores it
    // The text is trimmed and compared without regard to case, so this finds Pipistrelle_01.wav.
    explorer->setSearchText(QStringLiteral("  pip "));
    EXPECT_EQ(shownNames(), (QStringList{"night", "  2023", "    bats", "      Pipistrelle_01.wav"}));
    for (const ExplorerLine& line : explorer->lines()) {
        // The count covers shown children, not those in the tree: 2023 holds two folders, but only
        // bats leads to a match, so it reports 1. Files report 0.
        EXPECT_EQ(line.shownChildren, explorer->tree()->nodes()[std::size_t(line.node)].directory ? 1 : 0);
    }
    // A directory line cannot be folded while searching; a file line still opens.
    QSignalSpy opened(explorer.get(), &Explorer::fileOpenRequested);
    explorer->activateLine(rowOf(QStringLiteral("bats")));
    EXPECT_EQ(explorer->lines().size(), 4u);
    // Row 3 is the matching file, below night, 2023 and bats. The count of 1 that follows also
    // shows that activating bats opened nothing.
    explorer->activateLine(3);
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened[0][0].toString(), QStringLiteral("/night/2023/bats/Pipistrelle_01.wav"));

    // Clearing the search brings back the user's folding.
    explorer->setSearchText(QString());
    EXPECT_EQ(shownNames(), (QStringList{"night", "  2023", "  alone.wav"}));
}

TEST_F(ExplorerFixture, SearchFoldsCaseByFrenchRulesAndMayMatchNothing) {
    const QString root = QStringLiteral("/r");
    showAndWait(
        folder(QString(), QStringLiteral("r"),
               {file(root, QStringLiteral("ÉTÉ_Chiroptère.WAV")), file(root, QStringLiteral("b.wav"))}));
    // Accented letters must fold as well: lower-case é has to find É here, and upper-case È has to
    // find è in the next search.
    explorer->setSearchText(QStringLiteral("été_chiro"));
    EXPECT_EQ(shownNames(), (QStringList{"r", "  ÉTÉ_Chiroptère.WAV"}));
    explorer->setSearchText(QStringLiteral("CHIROPTÈRE"));
    EXPECT_EQ(explorer->lines().size(), 2u);
    // Nothing matches: no line at all, not even the root.
    explorer->setSearchText(QStringLiteral("zzz"));
    EXPECT_TRUE(explorer->lines().empty());
    // Empty lines do not mean that no folder is open. Code that needs to know must ask hasTree().
    EXPECT_TRUE(explorer->hasTree());
}

TEST_F(ExplorerFixture, FilesFollowTheWholeTreeDepthFirstWhateverIsFoldedOrSearched) {
    EXPECT_FALSE(explorer->hasDirectory());
    EXPECT_TRUE(explorer->files().isEmpty());
    showAndWait(nightTree());
    explorer->activateLine(rowOf(QStringLiteral("2023")));
    // Folding 2023 and searching for robin both shorten the shown lines, but files() still gives
    // the four files. Their order is that of the tree: bats, then birds, then alone.wav, with no
    // directory entries among them.
    explorer->setSearchText(QStringLiteral("robin"));
    QStringList paths;
    for (const FileEntry& entry : explorer->files()) {
        EXPECT_EQ(entry.kind, FileEntry::Kind::File);
        paths << entry.path;
    }
    EXPECT_EQ(paths, (QStringList{"/night/2023/bats/Pipistrelle_01.wav", "/night/2023/bats/noctule.wav",
                                  "/night/2023/birds/robin.wav", "/night/alone.wav"}));
    EXPECT_TRUE(explorer->hasDirectory());
}

TEST_F(ExplorerFixture, ClosingEmptiesTheExplorerAndTheSearchAndRemovesTheStoredPath) {
    showAndWait(nightTree());
    explorer->setSearchText(QStringLiteral("pip"));
    // Created after the tree was shown, so it counts the change made by closing alone.
    QSignalSpy filesChanged(explorer.get(), &FileListSource::filesChanged);
    explorer->closeDirectory();
    EXPECT_FALSE(explorer->hasTree());
    EXPECT_TRUE(explorer->lines().empty());
    EXPECT_TRUE(explorer->searchText().isEmpty());
    EXPECT_TRUE(explorer->files().isEmpty());
    EXPECT_FALSE(store->getItem(storageKey::currentDirectory));
    EXPECT_EQ(filesChanged.count(), 1);
    // Without a tree the search field takes nothing.
    explorer->setSearchText(QStringLiteral("x"));
    EXPECT_TRUE(explorer->searchText().isEmpty());
}

TEST_F(ExplorerFixture, ChoosingAFolderLoadsItAndAnnouncesItOnlyWhenChosenHere) {
    QSignalSpy chosen(explorer.get(), &Explorer::directoryChosen);
    QSignalSpy errors(explorer.get(), &Explorer::errorShown);
    explorer->chooseFolder();
    // Loading begins with the request itself, before the dialog has an answer.
    EXPECT_TRUE(explorer->isLoading());
    ASSERT_EQ(errors.count(), 1); // the status notice is cleared first
    EXPECT_TRUE(errors[0][0].toString().isEmpty());
    // The answer has three forms: an entry for a chosen folder, an empty optional for a cancelled
    // dialog, and a Failure.
    chooser.answer(0, std::optional<FileEntry>(nightTree()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !explorer->isLoading(); }));
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen[0][0].value<FileEntry>().path, QStringLiteral("/night"));
    EXPECT_EQ(explorer->rootPath(), QStringLiteral("/night"));

    // A tree told by the analysis table is shown, not sent back.
    showAndWait(folder(QString(), QStringLiteral("other"), {}));
    EXPECT_EQ(chosen.count(), 1);
    EXPECT_EQ(explorer->rootPath(), QStringLiteral("/other"));
}

TEST_F(ExplorerFixture, ACancelledOrFailedDialogChangesNothing) {
    showAndWait(nightTree());
    explorer->chooseFolder();
    // Call 0 is the first dialog, since showAndWait hands the tree over without asking the
    // chooser. Loading must end after a cancel and after a failure alike, or the waits below time
    // out.
    chooser.answer(0, std::optional<FileEntry>());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !explorer->isLoading(); }));
    explorer->chooseFolder();
    chooser.answer(1, Failure{QStringLiteral("broken")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !explorer->isLoading(); }));
    EXPECT_EQ(explorer->rootPath(), QStringLiteral("/night"));
    EXPECT_EQ(store->getItem(storageKey::currentDirectory), QStringLiteral("/night"));
}

TEST_F(ExplorerFixture, AnOvertakenFolderIsDroppedSilently) {
    explorer->chooseFolder();
    explorer->chooseFolder();
    // The later request is answered first and wins. Loading ends here although call 0 is still
    // open.
    chooser.answer(1, std::optional<FileEntry>(folder(QString(), QStringLiteral("newer"), {})));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !explorer->isLoading(); }));
    chooser.answer(0, std::optional<FileEntry>(nightTree()));
    // Gives the event loop time to deliver the late answer. Without this wait the checks could
    // pass before the explorer had seen it.
    QTest::qWait(50);
    EXPECT_EQ(explorer->rootPath(), QStringLiteral("/newer"));
    EXPECT_FALSE(explorer->isLoading());
}

TEST_F(ExplorerFixture, TheModelFollowsTheLinesAndHighlightsTheOpenFile) {
    ExplorerLinesModel model(*explorer);
    // Checks the model's consistency whenever it signals a change. In Warning mode a breach is
    // logged and does not fail the test.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    EXPECT_EQ(model.rowCount(), 0);
    showAndWait(nightTree());
    ASSERT_EQ(model.rowCount(), 8);
    // A plain index is valid only while the rows stay put. Opening a file changes data and not
    // rows, so it can be read again below, but it is not used after the search.
    const QModelIndex robin = model.index(rowOf(QStringLiteral("robin.wav")));
    EXPECT_EQ(robin.data().toString(), QStringLiteral("robin.wav"));
    EXPECT_EQ(robin.data(ExplorerLinesModel::DepthRole).toInt(), 3);
    EXPECT_FALSE(robin.data(ExplorerLinesModel::DirectoryRole).toBool());
    EXPECT_FALSE(robin.data(ExplorerLinesModel::OpenFileRole).toBool());
    EXPECT_EQ(model.index(1).data(ExplorerLinesModel::ChildCountRole).toInt(), 2);

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    explorer->setOpenFilePath(QStringLiteral("/night/2023/birds/robin.wav"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(robin.data(ExplorerLinesModel::OpenFileRole).toBool());
    EXPECT_FALSE(model.index(0).data(ExplorerLinesModel::OpenFileRole).toBool());

    // Leaves night, 2023, bats and noctule.wav, so the model must shrink from eight rows to four
    // along with the explorer.
    explorer->setSearchText(QStringLiteral("noct"));
    EXPECT_EQ(model.rowCount(), 4);
}

} // namespace
