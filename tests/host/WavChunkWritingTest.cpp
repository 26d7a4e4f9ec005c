// Replacing a metadata chunk rewrites the container around samples that stay byte for byte.
#include "host/WavChunkWriting.h"

#include "HostFixtures.h"
#include "host/WavChunks.h"
#include "host/WavHeaderReader.h"
#include "support/WavBytes.h"
#include "support/test_paths.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace kolibra;
using namespace kolibra::test;

namespace {

const QByteArray fmtMono = chunk("fmt ", fmtPayload(1, 1, 384000, 2, 16));
// Ten bytes, which make five 16-bit mono frames; the RF64 test passes that 5 as its sample count.
// The even length means the data chunk needs no pad byte.
const QByteArray samples = QByteArray::fromHex("0100ff7f0080feff0300");

// WriteOnly truncates, so the cases can reuse one name. The file is closed when `file` goes out of
// scope, which puts the bytes on disk before the caller reads them.
QString writeFile(const QString& name, const QByteArray& bytes) {
    const QString path = scratchDir(QStringLiteral("chunks")) + u'/' + name;
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

/** The samples as a reader finds them, through the rewritten header. */
QByteArray dataOf(const QString& path) {
    // An unreadable header gives an empty array, which never equals `samples`, so a damaged
    // container fails the comparison.
    const auto metadata = readWavMetadata(path);
    if (!metadata.ok()) {
        return {};
    }
    return readBytes(path).mid(qsizetype(metadata->dataOffset), qsizetype(metadata->dataSize));
}

TEST(WavChunkWriting, TheChunkIsReplacedWhereItStandsOrAddedAndTheSamplesStayAsTheyWere) {
    const struct {
        const char* what;
        QByteArray file;
        QByteArray contents;
        QByteArray expected;
    } cases[] = {
        {"a GUANO block before the samples grows in place",
         riff(fmtMono + chunk("guan", "A: b\n") + chunk("data", samples) + chunk("LIST", "INFOx")),
         "GUANO|Version: 1.0\nA: b\nSpecies Manual ID: Myotis\n",
         riff(fmtMono + chunk("guan", "GUANO|Version: 1.0\nA: b\nSpecies Manual ID: Myotis\n") +
              chunk("data", samples) + chunk("LIST", "INFOx"))},
        {"a file without the chunk gets it at the end, odd size padded",
         riff(fmtMono + chunk("data", samples)), "odd",
         riff(fmtMono + chunk("data", samples) + chunk("guan", "odd"))},
        {"a second chunk of the id goes",
         riff(fmtMono + chunk("guan", "one") + chunk("data", samples) + chunk("guan", "two")), "new",
         riff(fmtMono + chunk("guan", "new") + chunk("data", samples))},
        {"bytes after the container are kept after it", riff(fmtMono + chunk("data", samples)) + "tail", "x",
         riff(fmtMono + chunk("data", samples) + chunk("guan", "x")) + "tail"},
    };
    for (const auto& c : cases) {
        const QString path = writeFile(QStringLiteral("case.wav"), c.file);
        const QByteArray before = dataOf(path);
        // Makes sure the input was readable to begin with; otherwise the last check could pass by
        // comparing two empty arrays.
        ASSERT_EQ(before, samples) << c.what;
        const auto written = replaceWavChunk(path, "guan", c.contents);
        ASSERT_TRUE(written.ok()) << c.what << ": " << written.error().toStdString();
        // Comparing every byte covers the container size, the pad bytes and the chunk order along
        // with the contents.
        EXPECT_EQ(readBytes(path), c.expected) << c.what;
        // In the first case the contents grow from 5 to 50 bytes, so the samples move from offset
        // 58 to 102. dataOf reads the header again and has to find them at the new place.
        EXPECT_EQ(dataOf(path), before) << c.what;
    }
}

TEST(WavChunkWriting, AnRf64FileKeepsItsRiffSizeInDs64) {
    // The data chunk is put together by hand because its 32-bit size must be 0xFFFFFFFF, the mark
    // that the real size of 10 bytes stands in ds64.
    const QByteArray body = fmtMono + QByteArray("data") + le32(0xFFFFFFFF) + samples;
    const QString path = writeFile(QStringLiteral("rf64.wav"), rf64(body, std::uint64_t(samples.size()), 5));
    ASSERT_TRUE(replaceWavChunk(path, "guan", "A: b\n").ok());
    const QByteArray after = readBytes(path);
    const QByteArray added = chunk("guan", "A: b\n");
    // Data size and sample count stay at 10 and 5. Only the container grows, by 14 bytes: 8 of
    // chunk header, 5 of contents and one of padding.
    EXPECT_EQ(after, rf64(body + added, std::uint64_t(samples.size()), 5));
    EXPECT_EQ(dataOf(path), samples);
    const auto list = readWavChunks(path);
    ASSERT_TRUE(list.ok());
    EXPECT_EQ(list->chunks.at(0).contents, QByteArray("A: b\n"));
}

TEST(WavChunkWriting, RefusalsLeaveTheFileUntouched) {
    const QByteArray wav = riff(fmtMono + chunk("data", samples));
    const QString path = writeFile(QStringLiteral("kept.wav"), wav);
    EXPECT_FALSE(replaceWavChunk(path, "data", "x").ok()) << "the samples are not metadata";
    EXPECT_FALSE(replaceWavChunk(path, "fmt ", "x").ok());
    EXPECT_FALSE(replaceWavChunk(path, "gu", "x").ok()) << "ids are four bytes";
    // Read once after the three refusals, so a write by any one of them would show.
    EXPECT_EQ(readBytes(path), wav);
    const QString text = writeFile(QStringLiteral("text.wav"), "not a wav file");
    EXPECT_FALSE(replaceWavChunk(text, "guan", "x").ok());
    EXPECT_EQ(readBytes(text), QByteArray("not a wav file"));
    // The LIST chunk declares 400 bytes but holds 4, so there is no telling where the next chunk
    // would start.
    const QString cut = writeFile(QStringLiteral("cut.wav"), riff(fmtMono + chunk("LIST", "abcd", 400)));
    EXPECT_FALSE(replaceWavChunk(cut, "guan", "x").ok()) << "a truncated chunk";
}

TEST(WavChunkWriting, TheBridgeCommandWritesTheChunk) {
    BridgeFixture host;
    const QString path = writeFile(QStringLiteral("bridge.wav"), riff(fmtMono + chunk("data", samples)));
    // The contents travel as a JSON array of byte values, not as a string, so a chunk need not be
    // valid text. Four bytes are even and get no padding.
    const BridgeAnswer answer = host.call(
        u"write_wav_chunk"_qs,
        {{"path", path.toStdString()}, {"id", "guan"}, {"contents", Json::array({'A', ':', ' ', 'b'})}});
    ASSERT_FALSE(answer.isError()) << answer.errorText().toStdString();
    EXPECT_EQ(readBytes(path), riff(fmtMono + chunk("data", samples) + chunk("guan", "A: b")));
    EXPECT_TRUE(
        host.call(u"write_wav_chunk"_qs,
                  {{"path", (path + u".txt"_qs).toStdString()}, {"id", "guan"}, {"contents", Json::array()}})
            .isError());
}

} // namespace
