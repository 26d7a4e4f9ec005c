// kolibra-cli label: a table's labels go into the recordings' GUANO, the samples untouched.
#include "host/WavHeaderReader.h"
#include "support/ChildProcess.h"
#include "support/WavBytes.h"
#include "support/test_paths.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace kolibra;
using namespace kolibra::test;

namespace {

const QByteArray kFormat = chunk("fmt ", fmtPayload(1, 1, 384000, 2, 16));
// Five little-endian samples: 1, 2, 32767, -32768 and 3. Both ends of the 16-bit range are among
// them, so scaling or clipping on the way would show.
const QByteArray kSamples = QByteArray::fromHex("01000200ff7f00800300");

QString write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size()) << path.toStdString();
    return path;
}

QByteArray bytesOf(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Looks up the place of the samples in the header each time, because a GUANO chunk written ahead
// of them would move them. Unreadable metadata gives empty bytes, which cannot equal kSamples.
QByteArray samplesOf(const QString& path) {
    const auto metadata = readWavMetadata(path);
    return metadata.ok() ? bytesOf(path).mid(qsizetype(metadata->dataOffset), qsizetype(metadata->dataSize))
                         : QByteArray();
}

// Reads the fields back through the info command. Output that is not JSON, or a null guano, gives
// an empty object, on which the field checks fail.
QJsonObject guanoOf(const QString& path) {
    const ProcessOutcome r = runCli({QStringLiteral("info"), path});
    return QJsonDocument::fromJson(r.out).object().value(QStringLiteral("guano")).toObject();
}

// Three recordings with the same samples: r1 has a GUANO chunk before them and a LIST chunk after
// them, r2 and r3 have neither. dir must stay the first member, since members are initialised in
// the order they are declared and the others build their paths from it. Constructing a Night
// writes the files afresh, so one test does not see labels left by another.
struct Night {
    QString dir = scratchDir(QStringLiteral("night"));
    QString tagged = write(dir + QStringLiteral("/r1.wav"),
                           riff(kFormat + chunk("guan", "GUANO|Version: 1.0\nMake: Acme\nTE: 10\n") +
                                chunk("data", kSamples) + chunk("LIST", "INFOISFTx")));
    QString bare = write(dir + QStringLiteral("/r2.wav"), riff(kFormat + chunk("data", kSamples)));
    QString other = write(dir + QStringLiteral("/r3.wav"), riff(kFormat + chunk("data", kSamples)));
};

TEST(KolibraCliLabel, WritesEachLabelIntoItsRecordingAndKeepsTheSamplesAndTheOtherFields) {
    Night night;
    // The auto column holds different names, so the result shows which column was used. r3 has an
    // auto name but an empty validated cell, and the auto name must not take its place. The rows
    // give bare file names, and the recordings lie beside the table.
    const QString table = write(night.dir + QStringLiteral("/table.csv"),
                                "file;auto;validated\r\nr1.wav;Myotis;Myotis daubentonii\r\n"
                                "r2.wav;Nyctalus;Nyctalus noctula\r\nr3.wav;Pip;\r\n");
    const QByteArray otherBefore = bytesOf(night.other);
    const ProcessOutcome r =
        runCli({QStringLiteral("label"), table, QStringLiteral("--column"), QStringLiteral("validated")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    for (const QString& path : {night.tagged, night.bare}) {
        EXPECT_EQ(samplesOf(path), kSamples) << path.toStdString();
    }
    const QJsonObject tagged = guanoOf(night.tagged);
    EXPECT_EQ(tagged.value(QStringLiteral("Species Manual ID")).toString(),
              QStringLiteral("Myotis daubentonii"));
    EXPECT_EQ(tagged.value(QStringLiteral("Make")).toString(), QStringLiteral("Acme"));
    // toInt answers 0 for a JSON string, so TE has to come out as a number.
    EXPECT_EQ(tagged.value(QStringLiteral("TE")).toInt(), 10);
    EXPECT_EQ(tagged.keys().size(), 4) << "Version, Make, TE and the label";
    EXPECT_TRUE(bytesOf(night.tagged).contains("LIST")) << "the other chunks stay";
    const QJsonObject bare = guanoOf(night.bare);
    EXPECT_EQ(bare.value(QStringLiteral("Species Manual ID")).toString(), QStringLiteral("Nyctalus noctula"));
    // r2 had no GUANO at all, so the command has to make the chunk, version field included.
    EXPECT_EQ(bare.value(QStringLiteral("GUANO|Version")).toString(), QStringLiteral("1.0"));
    EXPECT_EQ(bytesOf(night.other), otherBefore) << "an empty label leaves its recording alone";
}

TEST(KolibraCliLabel, RefusesWithoutWritingAnything) {
    Night night;
    const QByteArray before = bytesOf(night.tagged);
    // The first row is good and only the second names a recording that does not exist. Since
    // r1.wav must still be unchanged afterwards, the command has to check the rows before it
    // writes the first label.
    const QString missing = write(night.dir + QStringLiteral("/missing.csv"),
                                  "file;validated\r\nr1.wav;Myotis\r\ngone.wav;Pip\r\n");
    const QString good =
        write(night.dir + QStringLiteral("/good.csv"), "file;validated\r\nr1.wav;Myotis\r\n");
    // good.csv names an existing recording, so its two cases fail for the column alone, with
    // status 2. A missing recording or table gives 1.
    const struct {
        const char* what;
        QStringList arguments;
        int status;
    } cases[] = {
        {"a row names a recording that is not there", {missing, u"--column"_qs, u"validated"_qs}, 1},
        {"no such column", {good, u"--column"_qs, u"species"_qs}, 2},
        {"no column given", {good}, 2},
        {"no table", {night.dir + u"/none.csv"_qs, u"--column"_qs, u"2"_qs}, 1},
    };
    for (const auto& c : cases) {
        const ProcessOutcome r = runCli(QStringList{QStringLiteral("label")} + c.arguments);
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_FALSE(r.err.isEmpty()) << c.what;
        EXPECT_TRUE(r.out.isEmpty()) << c.what;
        EXPECT_EQ(bytesOf(night.tagged), before) << c.what;
    }
    const ProcessOutcome help = runCli({QStringLiteral("label"), QStringLiteral("--help")});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.startsWith("usage: kolibra-cli label")) << help.out.toStdString();
}

} // namespace
