/*
 * Checks the host's folder commands against small trees on disk: a recursive listing, a flat
 * listing of a file's neighbours, a lookup of one recording by name and a scan that matches many
 * names in one walk. Tests that need files take a folder from scratchDir, fill it with makeTree
 * and compare names, paths and error texts exactly. Sort order and wording are therefore part of
 * what is fixed here, and changing either in the host means changing these expectations too. The
 * tree follows links while the scan skips them, so the two walks must not be merged carelessly.
 */
#include "HostFixtures.h"
#include "host/DirectoryListing.h"
#include "host/WavFileFinder.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <gtest/gtest.h>

namespace kolibra {
namespace {

using test::makeTree;
using test::scratchDir;

// Keeps the listing order and does not descend into children, so one comparison checks both which
// entries are present and how they are sorted.
QStringList names(const QList<FileEntry>& entries) {
    QStringList list;
    for (const FileEntry& entry : entries) {
        list.append(entry.name);
    }
    return list;
}

TEST(DirectoryTree, WavFilesOnlyFoldersFirstByLowerCasedName) {
    const QString root = scratchDir(u"tree-order"_qs);
    // Besides plain recordings the tree holds names that must vanish: "c.wave" has another
    // extension, ".wav" is an extension without a name, and "empty" and "sub" contain no recording
    // at any depth.
    makeTree(root, {u"b.wav"_qs, u"A.WAV"_qs, u"notes.txt"_qs, u"sub/x.txt"_qs, u"Zeta/z.wav"_qs,
                    u"alpha.wav"_qs, u"empty/"_qs, u"deep/er/still/r.wav"_qs, u"c.wave"_qs, u".wav"_qs});
    const FileEntry tree = directoryTree(root);
    EXPECT_EQ(tree.kind, FileEntry::Kind::Directory);
    EXPECT_EQ(tree.path, root);
    // Folders come before files, and each group sorts by lower-cased name. Comparing raw
    // characters would put "Zeta" before "deep", since 'Z' is 0x5A and 'd' is 0x64. "A.WAV"
    // precedes "alpha.wav" because '.' sorts before 'l'.
    EXPECT_EQ(names(tree.children),
              (QStringList{u"deep"_qs, u"Zeta"_qs, u"A.WAV"_qs, u"alpha.wav"_qs, u"b.wav"_qs}));
    const FileEntry& deep = tree.children[0];
    EXPECT_EQ(deep.path, root + u"/deep"_qs);
    // "deep" has no recording of its own and stays only because of r.wav three levels down. The
    // count is asserted because the next check indexes into the list.
    ASSERT_EQ(deep.children.size(), 1);
    EXPECT_EQ(deep.children[0].children[0].children[0].path, root + u"/deep/er/still/r.wav"_qs);
    EXPECT_EQ(tree.children[2].kind, FileEntry::Kind::File);
    EXPECT_TRUE(tree.children[2].children.isEmpty());
}

TEST(DirectoryTree, UnreadableOrMissingFolderIsAnEmptyRoot) {
    const QString missing = scratchDir(u"tree-missing"_qs) + u"/nothing"_qs;
    // The listing has no error to return: a folder that cannot be read still gives an entry, named
    // after the last path component and without children.
    const FileEntry tree = directoryTree(missing);
    EXPECT_EQ(tree.name, u"nothing"_qs);
    EXPECT_TRUE(tree.children.isEmpty());
}

TEST(DirectoryTree, FollowsFolderLinksAndStopsLinkCycles) {
    const QString root = scratchDir(u"tree-links"_qs);
    const QString outside = scratchDir(u"tree-links-outside"_qs);
    makeTree(root, {u"a/rec.wav"_qs});
    makeTree(outside, {u"far.wav"_qs});
    ASSERT_TRUE(QFile::link(outside, root + u"/linked"_qs));
    ASSERT_TRUE(QFile::link(root, root + u"/a/loop"_qs)); // leads back to the root
    // "again" leads to a folder that is also listed as "a". Only a link back to a folder on the
    // current branch is a cycle, so remembering all folders visited so far would wrongly empty
    // this one. Below "again", "loop" leads to the root, which is on the branch, and is dropped.
    ASSERT_TRUE(QFile::link(root + u"/a"_qs, root + u"/again"_qs));
    const FileEntry tree = directoryTree(root);
    EXPECT_EQ(names(tree.children), (QStringList{u"a"_qs, u"again"_qs, u"linked"_qs}));
    EXPECT_EQ(names(tree.children[0].children), QStringList{u"rec.wav"_qs}); // the loop is left out
    EXPECT_EQ(names(tree.children[1].children), QStringList{u"rec.wav"_qs}); // a second link is no cycle
    // The path runs through the link's own name, not through the folder it points to.
    EXPECT_EQ(tree.children[2].children[0].path, root + u"/linked/far.wav"_qs);
}

TEST(SiblingAudioFiles, SortedByLowerCasedNameThenPath) {
    const QString root = scratchDir(u"siblings"_qs);
    // "e.wav/" is a folder, so its name alone must not get it listed. "a.wav" and "A.wav" side by
    // side need a case-sensitive file system.
    makeTree(root, {u"B.wav"_qs, u"a.wav"_qs, u"c.WAV"_qs, u"d.wave"_qs, u"e.wav/"_qs, u"A.wav"_qs});
    const auto siblings = listSiblingAudioFiles(root + u"/rec.wav"_qs); // need not exist
    ASSERT_TRUE(siblings.ok()) << siblings.error().toStdString();
    // "A.wav" and "a.wav" have the same lower-cased key, so the path decides: 'A' (0x41) comes
    // before 'a' (0x61). Without this second key their order would be left to the directory read.
    EXPECT_EQ(names(siblings.value()), (QStringList{u"A.wav"_qs, u"a.wav"_qs, u"B.wav"_qs, u"c.WAV"_qs}));
    EXPECT_EQ(siblings.value()[2].path, root + u"/B.wav"_qs);
}

TEST(SiblingAudioFiles, Failures) {
    EXPECT_EQ(listSiblingAudioFiles(u"/"_qs).error(), u"The audio file has no parent directory."_qs);
    EXPECT_EQ(listSiblingAudioFiles(QString()).error(), u"The audio file has no parent directory."_qs);
    // A bare name has an empty parent, which cannot be listed: the system's text.
    const auto bare = listSiblingAudioFiles(u"rec.wav"_qs);
    ASSERT_FALSE(bare.ok());
    EXPECT_FALSE(bare.error().isEmpty());
    // Here a parent can be named but does not exist, so the error is the system's text and not the
    // fixed one. It is compared literally and so depends on the system's message language.
    const auto missing = listSiblingAudioFiles(scratchDir(u"siblings-missing"_qs) + u"/no/rec.wav"_qs);
    EXPECT_EQ(missing.error(), u"No such file or directory"_qs);
}

TEST(FindWavFile, NamesFindTheFileWhateverTheirCase) {
    const QString root = scratchDir(u"find"_qs);
    makeTree(root, {u"Rec01.wav"_qs, u"sub/REC.wav"_qs, u"rec.wav"_qs, u"only.txt"_qs});
    // Five spellings of one recording: the extension may be absent, in another case or a different
    // one, and surrounding blanks are dropped, including the ideographic space U+3000. "rec.wav"
    // in the same folder must not be taken for "rec01".
    for (const QString& name :
         {u"rec01"_qs, u"rec01.wav"_qs, u"REC01.WAV"_qs, u"rec01.txt"_qs, u"  rec01\u3000"_qs}) {
        const auto found = findWavFileInDirectory(root, name);
        ASSERT_TRUE(found.ok()) << name.toStdString() << ": " << found.error().toStdString();
        EXPECT_EQ(found.value().path, root + u"/Rec01.wav"_qs) << name.toStdString();
    }
    // A relative name keeps its sub-folder and is searched only there.
    EXPECT_EQ(findWavFileInDirectory(root, u"sub/rec"_qs).value().path, root + u"/sub/REC.wav"_qs);
    // An existing path with the wav extension is found as spelled; an absolute name ignores the directory.
    EXPECT_EQ(findWavFileInDirectory(u"/elsewhere"_qs, root + u"/rec.wav"_qs).value().path,
              root + u"/rec.wav"_qs);
}

TEST(FindWavFile, Failures) {
    const QString root = scratchDir(u"find-fail"_qs);
    makeTree(root, {u"only.txt"_qs, u"Été.wav"_qs});
    // Blanks are trimmed before the check, so a cell holding only spaces counts as empty and is
    // refused with its own text.
    EXPECT_EQ(findWavFileInDirectory(root, u"  "_qs).error(), u"The cell does not contain a file name."_qs);
    // only.txt shares the stem but is no recording. The message repeats the name as asked, without
    // an added extension.
    EXPECT_EQ(findWavFileInDirectory(root, u"only"_qs).error(), u"File not found: "_qs + root + u"/only"_qs);
    // The key is fully lower-cased but the file's side folds ASCII only: "été" never meets "Été".
    EXPECT_EQ(findWavFileInDirectory(root, u"ÉTÉ"_qs).error(), u"File not found: "_qs + root + u"/ÉTÉ"_qs);
    // A folder that cannot be listed gives the system's text, which keeps it apart from a readable
    // folder that lacks the file.
    EXPECT_EQ(findWavFileInDirectory(root + u"/none"_qs, u"x"_qs).error(), u"No such file or directory"_qs);
}

TEST(ScanWavMatches, MatchesInWalkOrderWithUntrimmedValues) {
    const QString root = scratchDir(u"scan"_qs);
    makeTree(root, {u"Rec1.WAV"_qs, u"deep/rec2.wav"_qs, u"deep/rec1.wav"_qs, u"notes.txt"_qs});
    // "rec1.wav" and " rec1.wav" differ as values but look for the same file, the repeated
    // "rec1.wav" adds no second match, and the empty name matches nothing. Five values thus give
    // three matches.
    const QStringList fileNames{u"rec1.wav"_qs, u" rec1.wav"_qs, u"rec1.wav"_qs, u"REC2"_qs, u""_qs};
    const auto matches = scanWavMatchesInDirectory(root, fileNames);
    ASSERT_TRUE(matches.ok()) << matches.error().toStdString();
    ASSERT_EQ(matches.value().size(), 3);
    EXPECT_EQ(matches.value()[0].value, u"rec1.wav"_qs);
    // Rec1.WAV in the root is met before deep/rec1.wav, and the first file found wins for both
    // spellings. The value comes back with its leading space, so a caller can pair it with the
    // text it passed in.
    EXPECT_EQ(matches.value()[0].node.path, root + u"/Rec1.WAV"_qs);
    EXPECT_EQ(matches.value()[1].value, u" rec1.wav"_qs);
    EXPECT_EQ(matches.value()[1].node.path, root + u"/Rec1.WAV"_qs);
    EXPECT_EQ(matches.value()[2].value, u"REC2"_qs);
    EXPECT_EQ(matches.value()[2].node.path, root + u"/deep/rec2.wav"_qs);
}

TEST(ScanWavMatches, NamesWrittenWithEitherSeparatorMatchByTheirLastComponent) {
    const QString root = scratchDir(u"scan-separators"_qs);
    makeTree(root, {u"night1/rec01.wav"_qs, u"rec02.wav"_qs, u"rec03.wav"_qs});
    // Both '/' and '\' separate components, even mixed within one name, and only the last
    // component is compared. "C:\survey\" ends in a separator and leaves no name, and rec04.wav
    // has no file, so three of the five match.
    const QStringList fileNames{u"C:\\survey\\night1\\rec01.wav"_qs, u"/media/card/REC02.WAV"_qs,
                                u"D:\\mixed/folders\\rec03"_qs, u"rec04.wav"_qs, u"C:\\survey\\"_qs};
    const auto matches = scanWavMatchesInDirectory(root, fileNames);
    ASSERT_TRUE(matches.ok()) << matches.error().toStdString();
    ASSERT_EQ(matches.value().size(), 3);
    // Keyed by value because this test is about which file each name finds, not about the order of
    // the walk.
    QMap<QString, QString> found;
    for (const WavMatch& match : matches.value()) {
        found[match.value] = match.node.path;
    }
    EXPECT_EQ(found[fileNames[0]], root + u"/night1/rec01.wav"_qs);
    EXPECT_EQ(found[fileNames[1]], root + u"/rec02.wav"_qs);
    EXPECT_EQ(found[fileNames[2]], root + u"/rec03.wav"_qs);
}

TEST(ScanWavMatches, SkipsLinksAndStopsWhenAllAreMatched) {
    const QString root = scratchDir(u"scan-links"_qs);
    const QString outside = scratchDir(u"scan-links-outside"_qs);
    makeTree(root, {u"a.wav"_qs, u"unreadable/"_qs});
    makeTree(outside, {u"b.wav"_qs});
    ASSERT_TRUE(QFile::link(outside, root + u"/linked"_qs));
    ASSERT_TRUE(QFile::link(outside + u"/b.wav"_qs, root + u"/c.wav"_qs));
    // "b" and "c" can be reached only through a linked folder and a linked file. The scan passes
    // over both kinds, so only "a" is matched.
    const auto matches = scanWavMatchesInDirectory(root, {u"a"_qs, u"b"_qs, u"c"_qs});
    ASSERT_TRUE(matches.ok());
    ASSERT_EQ(matches.value().size(), 1);
    EXPECT_EQ(matches.value()[0].node.name, u"a.wav"_qs);

    // Once every name is matched the walk ends: a sub-folder holding a better-named file is never seen.
    makeTree(root, {u"sub/A.wav"_qs});
    const auto first = scanWavMatchesInDirectory(root, {u"A"_qs});
    ASSERT_EQ(first.value().size(), 1);
    EXPECT_EQ(first.value()[0].node.path, root + u"/a.wav"_qs);
}

TEST(ScanWavMatches, EmptyNamesNeverTouchTheDisk) {
    const auto none = scanWavMatchesInDirectory(u"/no/such/folder"_qs, {u""_qs, u"  "_qs, u"\u3000"_qs});
    ASSERT_TRUE(none.ok());
    EXPECT_TRUE(none.value().isEmpty());
    // The same missing folder fails as soon as one real name is given, which shows that the
    // success above came from skipping the walk.
    EXPECT_EQ(scanWavMatchesInDirectory(u"/no/such/folder"_qs, {u"x"_qs}).error(),
              u"No such file or directory"_qs);
}

} // namespace
} // namespace kolibra
