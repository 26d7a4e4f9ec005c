/*
 * Runs the built kolibra-cli as a child process and checks what its caller sees: exit status,
 * standard output and standard error. Status 0 comes with the result on standard output, 1 with a
 * message about the file or request that could not be served, and 2 with the usage text for
 * malformed arguments. The bat recordings in assets/examples are the common input, and the first
 * test ties them to the program that generates them. Tests that need a broken or special file make
 * it in a scratch directory first.
 */
#include "host/SampleRangeReader.h"
#include "support/ChildProcess.h"
#include "support/FileBytes.h"
#include "support/WavBytes.h"
#include "support/test_paths.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <sys/stat.h>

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

// The generator gets the scratch directory as its only argument and writes both recordings there
// under their committed names. If its output changes on purpose, the committed files have to be
// made again and the numbers expected further down checked against them.
TEST(ExampleRecordings, GeneratorReproducesTheCommittedFilesByteForByte) {
    const QString dir = scratchDir(QStringLiteral("examples"));
    const Outcome made = runProgram(QStringLiteral(KOLIBRA_MAKE_EXAMPLES), {dir});
    ASSERT_EQ(made.status, 0) << made.err.toStdString();
    for (const char* name : {"bats-384k.wav", "bats-te10-38k4.wav"}) {
        const QByteArray committed = readAll(example(name));
        // 2 bytes x 3 seconds x 384,000 samples plus the 44-byte header is 2,304,044. The size is
        // asserted first because two empty results would compare equal in the next line.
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
    // Thirteen is the number of fields checked below, so a field added to the record fails here
    // until this count is raised.
    EXPECT_EQ(json.keys().size(), 13);
    EXPECT_EQ(json.value(QStringLiteral("audioFormat")).toInt(), 1);
    EXPECT_EQ(json.value(QStringLiteral("channels")).toInt(), 1);
    EXPECT_EQ(json.value(QStringLiteral("sampleRate")).toInt(), 38400);
    EXPECT_EQ(json.value(QStringLiteral("byteRate")).toInt(), 76800);
    EXPECT_EQ(json.value(QStringLiteral("blockAlign")).toInt(), 2);
    EXPECT_EQ(json.value(QStringLiteral("bitsPerSample")).toInt(), 16);
    EXPECT_EQ(json.value(QStringLiteral("dataOffset")).toInt(), 44);
    EXPECT_EQ(json.value(QStringLiteral("dataSize")).toInt(), 2304000);
    // 1,152,000 samples of 2 bytes make the 2,304,000 data bytes, and at 38,400 per second they
    // last 30 s.
    EXPECT_EQ(json.value(QStringLiteral("sampleCount")).toInt(), 1152000);
    EXPECT_EQ(json.value(QStringLiteral("duration")).toDouble(), 30.0);
    EXPECT_EQ(json.value(QStringLiteral("container")).toString(), QStringLiteral("RIFF"));
    EXPECT_TRUE(json.value(QStringLiteral("metadataChunks")).toArray().isEmpty());
    // isNull is false for a key that is absent, so guano has to be written out as null when the
    // recording has none.
    EXPECT_TRUE(json.value(QStringLiteral("guano")).isNull());
    EXPECT_TRUE(r.err.isEmpty());
}

TEST(KolibraCli, RangeWritesTheResponseBytes) {
    SampleRangeReader reader;
    // The recording ends at sample 1,152,000, so only 10 of the 1000 samples asked for exist: a
    // range that runs past the end is cut short, not refused. Reading it in this process gives the
    // bytes the command must pass on unchanged.
    const auto expected = reader.read(example("bats-384k.wav"), 1151990, 1000);
    ASSERT_TRUE(expected.ok());
    const Outcome r = cli({QStringLiteral("range"), example("bats-384k.wav"), QStringLiteral("1151990"),
                           QStringLiteral("1000")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // Four bytes for each of the 10 samples and 32 more, 72 in all. This pins the size even if the
    // reader and the command were to change together.
    EXPECT_EQ(r.out.size(), 32 + 4 * 10);
    EXPECT_TRUE(r.out == *expected);
}

TEST(KolibraCli, FailuresGoToStandardErrorWithStatus1) {
    const QString dir = scratchDir(QStringLiteral("cli-errors"));
    QFile bad(dir + QStringLiteral("/bad.wav"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // Two channels of 16 bits need a block of 4 bytes, but this header says 3.
    bad.write(riff(chunk("fmt ", fmtPayload(1, 2, 8000, 3, 16)) + chunk("data", QByteArray(6, 0))));
    bad.close();
    struct Case {
        QStringList arguments;
        QString error;
    };
    // The messages are compared whole, path and newline included. notes.txt is never created, yet
    // the answer is about its extension, so the name is checked before a missing file is reported.
    // 2,000,001 samples are one over the limit and are refused for that, although the recording
    // holds only 1,152,000.
    const std::vector<Case> cases = {
        {{QStringLiteral("info"), bad.fileName()},
         bad.fileName() + ": The WAV sample alignment is invalid.\n"},
        {{QStringLiteral("info"), dir + QStringLiteral("/notes.txt")},
         "The file must use the .wav extension.\n"},
        {{QStringLiteral("range"), bad.fileName(), QStringLiteral("0"), QStringLiteral("1")},
         bad.fileName() + ": The WAV sample alignment is invalid.\n"},
        {{QStringLiteral("range"), example("bats-384k.wav"), QStringLiteral("0"), QStringLiteral("2000001")},
         example("bats-384k.wav") + ": Partial reads are limited to 2000000 samples per channel.\n"},
        // The system's own texts say nothing of the file: the path is put before them.
        {{QStringLiteral("info"), dir + QStringLiteral("/missing.wav")},
         dir + QStringLiteral("/missing.wav: No such file or directory\n")},
        {{QStringLiteral("spectrum"), dir + QStringLiteral("/missing.wav")},
         dir + QStringLiteral("/missing.wav: No such file or directory\n")},
        {{QStringLiteral("spectrogram"), dir + QStringLiteral("/missing.wav"), QStringLiteral("-o"),
          dir + QStringLiteral("/out.png")},
         "kolibra-cli spectrogram: " + dir + QStringLiteral("/missing.wav: No such file or directory\n")},
    };
    for (const Case& c : cases) {
        const Outcome r = cli(c.arguments);
        EXPECT_EQ(r.status, 1) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(r.err, c.error.toUtf8()) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
}

TEST(KolibraCli, WrongArgumentsGiveUsage) {
    // No command, an unknown one, a missing file argument, and a start that is negative or not
    // whole. None of these depends on what a file holds, so they end with status 2, not 1.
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

TEST(KolibraCli, EveryCommandExplainsItselfAndTheVersionIsPrinted) {
    for (const char* command : {"info", "range", "spectrum", "spectrogram", "calls", "repair", "bridge"}) {
        // Help wins over anything else given, even a file argument that would be refused.
        for (const QStringList& arguments :
             {QStringList{QString::fromLatin1(command), QStringLiteral("--help")},
              QStringList{QString::fromLatin1(command), QStringLiteral("x.txt"), QStringLiteral("--help")}}) {
            const Outcome r = cli(arguments);
            EXPECT_EQ(r.status, 0) << arguments.join(' ').toStdString();
            // The trailing space ends the command name, so the help of a command whose name merely
            // begins the same way does not match.
            EXPECT_TRUE(r.out.startsWith("usage: kolibra-cli " + QByteArray(command) + ' '))
                << r.out.toStdString();
            EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
        }
    }
    const Outcome help = cli({QStringLiteral("--help")});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.contains("kolibra-cli spectrogram FILE"));
    const Outcome version = cli({QStringLiteral("--version")});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "kolibra-cli 1.3.0\n");
}

TEST(KolibraCli, AFifoIsRefusedWithoutWaitingForAWriter) {
    const QString dir = scratchDir(QStringLiteral("cli-fifo"));
    const QString fifo = dir + QStringLiteral("/x.wav");
    // mkfifo fails when the path exists, so the scratch directory must not hold an x.wav already.
    // Mode 0600 lets the owner read it, which leaves the file type as the reason for the refusal.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString refusal = fifo + QStringLiteral(" is a FIFO, not a regular file.\n");
    const struct {
        QStringList arguments;
        QString error;
    } cases[] = {
        {{QStringLiteral("info"), fifo}, refusal},
        {{QStringLiteral("range"), fifo, QStringLiteral("0"), QStringLiteral("1")}, refusal},
        {{QStringLiteral("spectrogram"), fifo, QStringLiteral("-o"), dir + QStringLiteral("/o.png")},
         QStringLiteral("kolibra-cli spectrogram: ") + refusal},
        {{QStringLiteral("bridge"), QStringLiteral("read_audio_file"),
          QStringLiteral(R"({"path":"%1"})").arg(fifo)},
         refusal},
    };
    for (const auto& c : cases) {
        // Opening a FIFO for reading normally blocks until another process opens it for writing,
        // and nothing here does. A command that opened it in the usual way would hang instead of
        // answering.
        const Outcome r = runProgram(QStringLiteral(KOLIBRA_CLI), c.arguments, 10'000);
        EXPECT_EQ(r.status, 1) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(r.err, c.error.toUtf8()) << c.arguments.join(' ').toStdString();
    }
}

} // namespace
