/*
 * Builds small WAV files byte by byte, runs the info and repair commands on them as child
 * processes, and checks the exit status, the JSON or text on standard output, and standard error.
 * The info tests cover typed GUANO fields, the RF64 container and a metadata chunk too large to
 * load. The repair tests cover a cut recording that can be saved and the inputs and arguments that
 * are refused. Expected sizes and counts follow from the shared format chunk, in which a frame
 * takes two bytes.
 */
#include "host/WavHeaderReader.h"
#include "support/ChildProcess.h"
#include "support/FileBytes.h"
#include "support/WavBytes.h"
#include "support/test_paths.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace kolibra;
using namespace kolibra::test;

namespace {

// Uses EXPECT_TRUE because ASSERT_TRUE cannot be used in a function that returns a value. Handing
// back the path lets a caller write the file and name it in one expression.
QString write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size()) << path.toStdString();
    return path;
}

// Mono 16-bit at 384 kHz, so a frame is 2 bytes. The chunk takes 24 bytes in the file: 8 of header
// and 16 of payload.
const QByteArray kFormat = chunk("fmt ", fmtPayload(1, 1, 384000, 2, 16));

TEST(KolibraCliInfo, PrintsTheRecordersGuanoFieldsTyped) {
    const QString dir = scratchDir(QStringLiteral("info-guano"));
    // The doubled backslash puts a backslash and the letter n into the file, not a line break;
    // turning the pair into a real line break is the command's work.
    const QByteArray guano = "GUANO|Version: 1.0\r\nMake: Titley\r\nTE: 10\r\nLoc Position: 51.5 -0.12\r\n"
                             "Note: roost\\nexit\r\nTags: a, b\r\nMYNS|Wind: calm\r\n";
    // The order is part of the test: guan stands before data and LIST after it, which is what the
    // afterData flags must report.
    const QString path = write(
        dir + QStringLiteral("/g.wav"),
        riff(kFormat + chunk("guan", guano) + chunk("data", QByteArray(8, 0)) + chunk("LIST", "INFOISFTx")));
    const ProcessOutcome r = runCli({QStringLiteral("info"), path});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QJsonObject json = QJsonDocument::fromJson(r.out).object();
    // 8 data bytes / 2 bytes per frame = 4.
    EXPECT_EQ(json.value(QStringLiteral("sampleCount")).toInt(), 4);
    EXPECT_EQ(json.value(QStringLiteral("container")).toString(), QStringLiteral("RIFF"));
    const QJsonArray chunks = json.value(QStringLiteral("metadataChunks")).toArray();
    // The fmt and data chunks are not counted as metadata. The assertion also guards the two
    // indexed reads below.
    ASSERT_EQ(chunks.size(), 2);
    EXPECT_EQ(chunks[0].toObject().value(QStringLiteral("id")).toString(), QStringLiteral("guan"));
    EXPECT_FALSE(chunks[0].toObject().value(QStringLiteral("afterData")).toBool());
    EXPECT_EQ(chunks[1].toObject().value(QStringLiteral("id")).toString(), QStringLiteral("LIST"));
    EXPECT_TRUE(chunks[1].toObject().value(QStringLiteral("afterData")).toBool());
    const QJsonObject fields = json.value(QStringLiteral("guano")).toObject();
    // The seven keys include GUANO|Version itself, and a namespaced key such as MYNS|Wind keeps
    // its prefix.
    EXPECT_EQ(fields.keys().size(), 7);
    EXPECT_EQ(fields.value(QStringLiteral("Make")).toString(), QStringLiteral("Titley"));
    EXPECT_EQ(fields.value(QStringLiteral("TE")).toInt(), 10);
    EXPECT_EQ(fields.value(QStringLiteral("Loc Position")).toArray(), (QJsonArray{51.5, -0.12}));
    EXPECT_EQ(fields.value(QStringLiteral("Note")).toString(), QStringLiteral("roost\nexit"));
    EXPECT_EQ(fields.value(QStringLiteral("Tags")).toArray(), (QJsonArray{"a", "b"}));
    EXPECT_EQ(fields.value(QStringLiteral("MYNS|Wind")).toString(), QStringLiteral("calm"));
    EXPECT_TRUE(r.err.isEmpty());
}

TEST(KolibraCliInfo, AnRf64FileAndAGuanoChunkTooLargeToRead) {
    const QString dir = scratchDir(QStringLiteral("info-hostile"));
    // In RF64 a 32-bit size of 0xFFFFFFFF means that the real size stands in the ds64 chunk. Here
    // that is 6 bytes, hence 3 samples.
    const QString wide = write(dir + QStringLiteral("/wide.wav"),
                               rf64(kFormat + chunk("data", QByteArray(6, 0), 0xFFFFFFFF), 6, 3));
    const ProcessOutcome r = runCli({QStringLiteral("info"), wide});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QJsonObject json = QJsonDocument::fromJson(r.out).object();
    EXPECT_EQ(json.value(QStringLiteral("container")).toString(), QStringLiteral("RF64"));
    EXPECT_EQ(json.value(QStringLiteral("sampleCount")).toInt(), 3);

    // 100 MB of GUANO, stored as a hole: listed, never read, and said so beside valid JSON.
    const QString hostile = dir + QStringLiteral("/hostile.wav");
    constexpr std::uint32_t size = 100'000'000;
    // The chunk header is put together by hand, because chunk() would need the 100 MB payload in
    // memory.
    const QByteArray head = kFormat + "guan" + le32(size);
    const QByteArray tail = chunk("data", QByteArray(4, 0));
    QFile file(hostile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The RIFF size counts the 4 bytes of "WAVE", 32 of head, the hole and 12 of tail:
    // 100,000,048, which still fits in 32 bits.
    file.write(riff(head, std::uint32_t(4 + head.size() + size + tail.size())));
    // Seeking past the end and writing there leaves a gap that reads as zeros. The size is even,
    // so no padding byte is needed before the data chunk.
    ASSERT_TRUE(file.seek(file.pos() + size));
    file.write(tail);
    file.close();
    const ProcessOutcome big = runCli({QStringLiteral("info"), hostile});
    ASSERT_EQ(big.status, 0) << big.err.toStdString();
    const QJsonObject bigJson = QJsonDocument::fromJson(big.out).object();
    // The key has to be present with a JSON null: a missing key would be undefined, for which
    // isNull() is false.
    EXPECT_TRUE(bigJson.value(QStringLiteral("guano")).isNull());
    EXPECT_EQ(
        bigJson.value(QStringLiteral("metadataChunks")).toArray()[0].toObject().value("size").toDouble(),
        double(size));
    EXPECT_EQ(big.err, "kolibra-cli info: the GUANO chunk of 100000000 bytes is too large to be read\n");
}

TEST(KolibraCliRepair, WritesAReadableCopyAndSaysWhatWasWrong) {
    const QString dir = scratchDir(QStringLiteral("repair"));
    // A recorder that stopped mid-frame: sizes never written, 10 frames and one byte present.
    const QByteArray cut =
        riff(kFormat + chunk("guan", "TE: 1\n") + "data" + le32(0) + QByteArray(21, '\x05'), 0);
    const QString in = write(dir + QStringLiteral("/cut.wav"), cut);
    const QString out = dir + QStringLiteral("/fixed.wav");
    const ProcessOutcome r = runCli({QStringLiteral("repair"), in, QStringLiteral("-o"), out});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // 21 bytes / 2 give 10 whole frames and 1 byte left over. The new RIFF size is 4 for "WAVE" +
    // 24 for fmt + 14 for guan + 28 for data = 70, so the metadata chunk is kept in the copy.
    EXPECT_EQ(r.out,
              (out + QStringLiteral(": 10 whole frames of ") + in +
               QStringLiteral("\n  The data chunk declared 0 bytes but 21 bytes follow it: the copy declares "
                              "the 20 bytes of the 10 whole frames present.\n"
                              "  Dropped 1 trailing byte(s) of an incomplete last frame.\n"
                              "  The RIFF size declared 0 bytes; the copy declares 70.\n"))
                  .toUtf8());
    EXPECT_TRUE(r.err.isEmpty());
    EXPECT_EQ(readAll(in), cut); // never changed
    // Reads the copy back with the program's own header reader, so the repaired sizes are checked
    // apart from the command's report.
    const auto metadata = readWavMetadata(out);
    ASSERT_TRUE(metadata.ok()) << metadata.error().toStdString();
    EXPECT_EQ(metadata->sampleCount, 10u);
}

TEST(KolibraCliRepair, RefusalsWriteNothing) {
    const QString dir = scratchDir(QStringLiteral("repair-refused"));
    const QString complete = write(dir + QStringLiteral("/ok.wav"), pcm16Wav(1, 8000, {1, 2, 3}));
    // Ends two letters into the next chunk's id, so no data chunk can be found.
    const QString cut = write(dir + QStringLiteral("/cut.wav"), riff(kFormat + "da", 0));
    const QString out = dir + QStringLiteral("/out.wav");
    struct Case {
        QStringList arguments;
        int status;
        QByteArray error; // the start of standard error
    };
    // notes.txt is not created by this test, yet the expected message is about its extension: the
    // name is judged before the file is opened. The case that names ok.wav twice must report the
    // clash of paths, not that the file is complete.
    const Case cases[] = {
        {{"repair", complete, "-o", out},
         1,
         "kolibra-cli repair: " + complete.toUtf8() + ": The WAV file is complete: it needs no repair.\n"},
        {{"repair", cut, "-o", out},
         1,
         "kolibra-cli repair: " + cut.toUtf8() +
             ": The file ends before its data chunk: there are no samples to "
             "repair.\n"},
        {{"repair", complete, "-o", complete},
         1,
         "kolibra-cli repair: " + complete.toUtf8() + " is the input file"},
        {{"repair", dir + "/notes.txt", "-o", out},
         1,
         "kolibra-cli repair: The file must use the .wav extension.\n"},
        {{"repair", complete}, 2, "kolibra-cli repair: IN.wav and -o OUT.wav are required\nusage:"},
        {{"repair", complete, "-o", dir + "/out.txt"},
         2,
         "kolibra-cli repair: the output must end in .wav\n"},
        {{"repair", complete, "--fast", "-o", out}, 2, "kolibra-cli repair: unknown option --fast\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const ProcessOutcome r = runCli(c.arguments);
        EXPECT_EQ(r.status, c.status);
        // Compares just the start, because the usage text may follow the message.
        EXPECT_TRUE(r.err.startsWith(c.error)) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
        // Checked after each case, so a stray output is blamed on the run that made it. The
        // listing is sorted by name.
        EXPECT_EQ(QDir(dir).entryList(QDir::Files), (QStringList{"cut.wav", "ok.wav"}));
    }
}

} // namespace
