#include "HostFixtures.h"
#include "host/DirectoryListing.h"
#include "host/FileCommands.h"
#include "host/SampleRangeReader.h"
#include "host/SaveCommands.h"
#include "host/WavFileFinder.h"
#include "host/WavHeaderReader.h"
#include "support/WavBytes.h"

#include <QElapsedTimer>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kolibra {
namespace {

using test::makeTree;
using test::scratchDir;

// Every host read of a file, as one call answering its error text (empty on success).
struct Reader {
    const char* name;
    std::function<QString(const QString&)> read;
};

const Reader readers[] = {
    {"read_audio_file", [](const QString& p) { return readAudioFile(p).error(); }},
    {"read_wav_metadata", [](const QString& p) { return readWavMetadata(p).error(); }},
    {"sample range", [](const QString& p) { return SampleRangeReader().read(p, 0, 10).error(); }},
    {"csv", [](const QString& p) { return readCsvFile(p).error(); }},
};

QString withExtension(const QString& base, const char* reader) {
    return base + (QByteArray(reader) == "csv" ? u".csv"_qs : u".wav"_qs);
}

/** A FIFO, a link to a device and a folder in `dir`, each named `stem` + `extension`, with its kind. */
struct NonRegularPath {
    QString path;
    QString kind;
};

std::vector<NonRegularPath> makeNonRegularPaths(const QString& dir, const QString& extension) {
    const QString fifo = dir + u"/fifo"_qs + extension;
    const QString device = dir + u"/zero"_qs + extension;
    const QString folder = dir + u"/folder"_qs + extension;
    EXPECT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_TRUE(QFile::link(u"/dev/zero"_qs, device)); // a link is followed to what it names
    makeTree(dir, {QFileInfo(folder).fileName() + u'/'});
    return {{fifo, u"a FIFO"_qs}, {device, u"a device"_qs}, {folder, u"a folder"_qs}};
}

TEST(HostileFiles, FifosDevicesAndFoldersAreRefusedAtOnce) {
    for (const Reader& reader : readers) {
        const QString dir = scratchDir(u"kinds-"_qs + QString::fromLatin1(reader.name));
        for (const NonRegularPath& c : makeNonRegularPaths(dir, withExtension(QString(), reader.name))) {
            QElapsedTimer clock;
            clock.start();
            // Opening the FIFO for reading would wait for a writer that never comes.
            EXPECT_EQ(reader.read(c.path), c.path + u" is "_qs + c.kind + u", not a regular file."_qs)
                << reader.name;
            EXPECT_LT(clock.elapsed(), 2000) << reader.name;
        }
        const QString regular = withExtension(dir + u"/link-target"_qs, reader.name);
        const QString link = withExtension(dir + u"/link"_qs, reader.name);
        makeTree(dir, {QFileInfo(regular).fileName()},
                 test::pcm16Wav(1, 8000, std::vector<std::int16_t>(10, 0)));
        ASSERT_TRUE(QFile::link(regular, link));
        EXPECT_EQ(reader.read(link), QString()) << reader.name << ": a link to a regular file is read";
    }
}

TEST(HostileFiles, SavesOverAFifoADeviceOrAFolderAreRefusedAtOnce) {
    const QString dir = scratchDir(u"save-kinds"_qs);
    const std::vector<NonRegularPath> cases = makeNonRegularPaths(dir, u".wav"_qs);
    for (const NonRegularPath& c : cases) {
        QElapsedTimer clock;
        clock.start();
        const auto written = writeFileAtomically(c.path, QByteArray("RIFF"));
        ASSERT_FALSE(written.ok()) << c.kind.toStdString();
        EXPECT_EQ(written.error(), c.path + u" is "_qs + c.kind + u", not a regular file."_qs);
        EXPECT_LT(clock.elapsed(), 2000);
    }
    // Nothing was put in their place, and the link still leads to the device.
    EXPECT_TRUE(QFileInfo(cases[1].path).isSymLink());
    struct stat kind {};
    ASSERT_EQ(::stat(QFile::encodeName(cases[0].path).constData(), &kind), 0);
    EXPECT_TRUE(S_ISFIFO(kind.st_mode));
}

TEST(HostileFiles, WholeFileReadsAreBounded) {
    const QString dir = scratchDir(u"bounded"_qs);
    const auto sparse = [&](const QString& name, qint64 size) {
        QFile file(dir + u'/' + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(size));
        return file.fileName();
    };
    const QString atLimit = sparse(u"limit.wav"_qs, audioFileReadLimit);
    const QString above = sparse(u"above.wav"_qs, audioFileReadLimit + 1);
    EXPECT_EQ(readAudioFile(atLimit).value().size(), audioFileReadLimit);
    EXPECT_EQ(readAudioFile(above).error(),
              above + u" is larger than 32 MiB: only smaller WAV files are read whole."_qs);

    // A table above the limit is refused with a reason, never answered as an empty text.
    const QString table = sparse(u"huge.csv"_qs, csvFileReadLimit + 1);
    EXPECT_EQ(readCsvFile(table).error(),
              table + u" is larger than 256 MiB: it is too large for a table."_qs);
}

TEST(HostileFiles, UnreadableEntriesAreSkippedAndTheListingGoesOn) {
    const QString root = scratchDir(u"unreadable"_qs);
    makeTree(root, {u"a.wav"_qs, u"sub/c.wav"_qs, u"z.wav"_qs});
    // Links whose kind cannot be read: a loop (too many levels of links) and one into nowhere.
    ASSERT_TRUE(QFile::link(root + u"/loop2.wav"_qs, root + u"/loop1.wav"_qs));
    ASSERT_TRUE(QFile::link(root + u"/loop1.wav"_qs, root + u"/loop2.wav"_qs));
    ASSERT_TRUE(QFile::link(root + u"/nowhere"_qs, root + u"/dangling.wav"_qs));
    ASSERT_TRUE(QFile::link(root + u"/dirloop"_qs, root + u"/dirloop"_qs));

    QStringList tree;
    for (const FileEntry& entry : directoryTree(root).children) {
        tree.append(entry.name);
    }
    // Broken links to files cannot be told from files by name alone; the tree keeps them as the
    // names they are, and never stops before the entries after them.
    EXPECT_TRUE(tree.contains(u"sub"_qs));
    EXPECT_TRUE(tree.contains(u"a.wav"_qs));
    EXPECT_TRUE(tree.contains(u"z.wav"_qs));

    const auto siblings = listSiblingAudioFiles(root + u"/a.wav"_qs);
    ASSERT_TRUE(siblings.ok());
    QStringList names;
    for (const FileEntry& entry : siblings.value()) {
        names.append(entry.name);
    }
    EXPECT_EQ(names, (QStringList{u"a.wav"_qs, u"z.wav"_qs}));

    const auto matches = scanWavMatchesInDirectory(root, {u"c"_qs, u"z"_qs});
    ASSERT_TRUE(matches.ok());
    EXPECT_EQ(matches.value().size(), 2);
    EXPECT_EQ(findWavFileInDirectory(root, u"Z"_qs).value().name, u"z.wav"_qs);
}

} // namespace
} // namespace kolibra
