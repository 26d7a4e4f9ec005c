#include "host/SampleRangeReader.h"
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

using Outcome = ProcessOutcome;

Outcome cli(const QStringList& arguments) {
    return runCli(arguments);
}

QString example(const char* name) {
    return sourceDir() + QStringLiteral("/assets/examples/") + QLatin1String(name);
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

TEST(ExampleRecordings, GeneratorReproducesTheCommittedFilesByteForByte) {
    const QString dir = scratchDir(QStringLiteral("examples"));
    const Outcome made = runProgram(QStringLiteral(KOLIBRA_MAKE_EXAMPLES), {dir});
    ASSERT_EQ(made.status, 0) << made.err.toStdString();
    for (const char* name : {"bats-384k.wav", "bats-te10-38k4.wav"}) {
        const QByteArray committed = readAll(example(name));
        ASSERT_EQ(committed.size(), 44 + 2 * 3 * 384000) << name;
        EXPECT_TRUE(readAll(dir + QLatin1Char('/') + QLatin1String(name)) == committed) << name;
    }
    // The time-expanded variant is the same samples read ten times slower.
    EXPECT_EQ(readAll(example("bats-384k.wav")).mid(44), readAll(example("bats-te10-38k4.wav")).mid(44));
}

TEST(KolibraCli, InfoPrintsTheMetadataRecord) {
    const Outcome r = cli({QStringLiteral("info"), example("bats-te10-38k4.wav")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QJsonObject json = QJsonDocument::fromJson(r.out).object();
    EXPECT_EQ(json.keys().size(), 10);
    EXPECT_EQ(json.value(QStringLiteral("audioFormat")).toInt(), 1);
    EXPECT_EQ(json.value(QStringLiteral("channels")).toInt(), 1);
    EXPECT_EQ(json.value(QStringLiteral("sampleRate")).toInt(), 38400);
    EXPECT_EQ(json.value(QStringLiteral("byteRate")).toInt(), 76800);
    EXPECT_EQ(json.value(QStringLiteral("blockAlign")).toInt(), 2);
    EXPECT_EQ(json.value(QStringLiteral("bitsPerSample")).toInt(), 16);
    EXPECT_EQ(json.value(QStringLiteral("dataOffset")).toInt(), 44);
    EXPECT_EQ(json.value(QStringLiteral("dataSize")).toInt(), 2304000);
    EXPECT_EQ(json.value(QStringLiteral("sampleCount")).toInt(), 1152000);
    EXPECT_EQ(json.value(QStringLiteral("duration")).toDouble(), 30.0);
    EXPECT_TRUE(r.err.isEmpty());
}

TEST(KolibraCli, RangeWritesTheResponseBytes) {
    SampleRangeReader reader;
    const auto expected = reader.read(example("bats-384k.wav"), 1151990, 1000);
    ASSERT_TRUE(expected.ok());
    const Outcome r = cli({QStringLiteral("range"), example("bats-384k.wav"), QStringLiteral("1151990"),
                           QStringLiteral("1000")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.size(), 32 + 4 * 10);
    EXPECT_TRUE(r.out == *expected);
}

TEST(KolibraCli, FailuresGoToStandardErrorWithStatus1) {
    const QString dir = scratchDir(QStringLiteral("cli-errors"));
    QFile bad(dir + QStringLiteral("/bad.wav"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write(riff(chunk("fmt ", fmtPayload(1, 2, 8000, 3, 16)) + chunk("data", QByteArray(6, 0))));
    bad.close();
    struct Case {
        QStringList arguments;
        const char* error;
    };
    const std::vector<Case> cases = {
        {{QStringLiteral("info"), bad.fileName()}, "The WAV sample alignment is invalid.\n"},
        {{QStringLiteral("info"), dir + QStringLiteral("/notes.txt")},
         "The file must use the .wav extension.\n"},
        {{QStringLiteral("range"), bad.fileName(), QStringLiteral("0"), QStringLiteral("1")},
         "The WAV sample alignment is invalid.\n"},
        {{QStringLiteral("range"), example("bats-384k.wav"), QStringLiteral("0"), QStringLiteral("2000001")},
         "Partial reads are limited to 2000000 samples per channel.\n"},
    };
    for (const Case& c : cases) {
        const Outcome r = cli(c.arguments);
        EXPECT_EQ(r.status, 1) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(r.err, QByteArray(c.error)) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
}

TEST(KolibraCli, WrongArgumentsGiveUsage) {
    for (const QStringList& arguments :
         {QStringList{}, QStringList{QStringLiteral("nope")}, QStringList{QStringLiteral("info")},
          QStringList{QStringLiteral("range"), example("bats-384k.wav"), QStringLiteral("-1"),
                      QStringLiteral("5")},
          QStringList{QStringLiteral("range"), example("bats-384k.wav"), QStringLiteral("1.5"),
                      QStringLiteral("5")}}) {
        const Outcome r = cli(arguments);
        EXPECT_EQ(r.status, 2) << arguments.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains("usage")) << arguments.join(' ').toStdString();
    }
}

} // namespace
