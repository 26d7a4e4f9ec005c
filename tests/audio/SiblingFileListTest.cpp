/*
 * Checks a list that follows the folder of the active file, against a fake file host whose sibling
 * queries stay open until the test answers them. A path outside the current entries sends one
 * query, and the old entries stay in place until its answer is delivered, so the tests wait with
 * settle before they look at a new list. Only the answer to the latest query counts, whatever
 * order the answers come in.
 */
#include "audio/SiblingFileList.h"

#include "FakeAudioFiles.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace kolibra {
namespace {

using test::FakeAudioFiles;
using test::settle;

QList<FileEntry> entries(const QStringList& paths) {
    QList<FileEntry> list;
    for (const QString& path : paths) {
        list.append(FileEntry::file(path));
    }
    return list;
}

TEST(SiblingFileList, AsksAgainOnlyWhenTheActiveFileLeavesTheList) {
    FakeAudioFiles files;
    SiblingFileList list(files);
    QSignalSpy changed(&list, &FileListSource::filesChanged);
    list.setActivePath("/rec/b.wav");
    ASSERT_EQ(files.siblingCalls.size(), 1u);
    files.siblingCalls[0].answer(entries({"/rec/a.wav", "/rec/b.wav", "/rec/c.wav"}));
    ASSERT_TRUE(settle([&] { return list.files().size() == 3; }));
    // The spy was attached before the first path was set, so the request and its answer together
    // signal one change.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(indexOfPath(list.files(), "/rec/b.wav"), 1);

    // Stepping inside the list asks nothing.
    list.setActivePath("/rec/c.wav");
    list.setActivePath("/rec/a.wav");
    EXPECT_EQ(files.siblingCalls.size(), 1u);

    // Another folder: the old list stays until the answer comes.
    list.setActivePath("/other/x.wav");
    ASSERT_EQ(files.siblingCalls.size(), 2u);
    EXPECT_EQ(list.files().size(), 3);
    files.siblingCalls[1].answer(Failure{QStringLiteral("Permission denied")});
    ASSERT_TRUE(settle([&] { return list.files().size() == 1; }));
    // A folder that cannot be listed leaves the active file alone in the list.
    EXPECT_EQ(list.files()[0].path, QStringLiteral("/other/x.wav"));

    // A sequence without a path has no list.
    list.setActivePath(QString());
    // Checked without settle: an empty path clears the list within the call itself.
    EXPECT_TRUE(list.files().isEmpty());
}

TEST(SiblingFileList, ALateAnswerForAnEarlierFileIsDropped) {
    FakeAudioFiles files;
    SiblingFileList list(files);
    list.setActivePath("/one/a.wav");
    list.setActivePath("/two/b.wav");
    files.siblingCalls[1].answer(entries({"/two/b.wav"}));
    files.siblingCalls[0].answer(entries({"/one/a.wav", "/one/z.wav"}));
    // The condition never holds, so this waits out the whole timeout. Checking at once could pass
    // before the late answer had been delivered.
    settle([] { return false; }, 200);
    EXPECT_EQ(list.files(), entries({"/two/b.wav"}));
}

TEST(FileListSource, IndexOfPathIsMinusOneWithoutAMatch) {
    const QList<FileEntry> list = entries({"/rec/a.wav", "/rec/b.wav"});
    EXPECT_EQ(indexOfPath(list, "/rec/b.wav"), 1);
    EXPECT_EQ(indexOfPath(list, "/rec/B.wav"), -1);
    EXPECT_EQ(indexOfPath(list, QString()), -1);
    EXPECT_EQ(indexOfPath({}, "/rec/a.wav"), -1);
}

} // namespace
} // namespace kolibra
