#include "host/WavChunks.h"

#include "host/SampleRangeReader.h"
#include "host/WavHeaderReader.h"
#include "host/WavMemorySource.h"
#include "support/WavBytes.h"
#include "support/test_paths.h"

#include <QFile>
#include <cstring>
#include <gtest/gtest.h>

using namespace kolibra;
using namespace kolibra::test;

namespace {

const QByteArray fmt16Stereo = chunk("fmt ", fmtPayload(1, 2, 384000, 4, 16));

Result<WavChunkList> listOf(const QByteArray& bytes) {
    WavMemorySource source(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())));
    return readWavChunks(source);
}

QStringList idsOf(const WavChunkList& list) {
    QStringList ids;
    for (const WavChunk& chunk : list.chunks) {
        ids.append(QString::fromLatin1(chunk.id) + (chunk.afterData ? QStringLiteral("+") : QString()));
    }
    return ids;
}

/** A WavByteSource that says how many bytes were asked for: a chunk too large to hold is never read. */
class CountingSource : public WavByteSource {
public:
    explicit CountingSource(const QByteArray& bytes) : m_bytes(bytes) {}
    std::uint64_t length() const override { return std::uint64_t(m_bytes.size()); }
    std::optional<QString> readAt(std::uint64_t offset, std::span<std::uint8_t> out) override {
        bytesRead += out.size();
        std::memcpy(out.data(), m_bytes.constData() + offset, out.size());
        return std::nullopt;
    }
    std::uint64_t bytesRead = 0;

private:
    QByteArray m_bytes;
};

TEST(WavChunks, ListsTheMetadataChunksInFileOrderAroundTheSamples) {
    const QByteArray file =
        riff(chunk("LIST", "INFOISFTabc") + fmt16Stereo + chunk("JUNK", QByteArray(28, 0)) +
             chunk("guan", "TE: 10\n") + chunk("fact", le32(2)) + chunk("data", QByteArray(8, 1)) +
             chunk("bext", "odd") + chunk("iXML", "<x/>"));
    const auto list = listOf(file);
    ASSERT_TRUE(list.ok()) << list.error().toStdString();
    EXPECT_EQ(list->container, WavContainer::Riff);
    // Format, samples, padding and "fact" belong to the container, not to the recording.
    EXPECT_EQ(idsOf(*list), (QStringList{"LIST", "guan", "bext+", "iXML+"}));
    EXPECT_EQ(list->chunks[0].contents, QByteArray("INFOISFTabc"));
    EXPECT_EQ(list->chunks[2].size, 3u);
    EXPECT_FALSE(list->listTruncated);

    // With two data chunks the last one is read: what lies between them comes before the samples.
    const auto twice = listOf(riff(fmt16Stereo + chunk("data", QByteArray(4, 0)) + chunk("guan", "A: b") +
                                   chunk("data", QByteArray(4, 0))));
    ASSERT_TRUE(twice.ok());
    EXPECT_EQ(idsOf(*twice), (QStringList{"guan"}));

    // The header's refusals are the listing's.
    const auto cut = listOf(riff(fmt16Stereo + chunk("guan", "A: b") + chunk("data", QByteArray(8, 0), 800)));
    ASSERT_FALSE(cut.ok());
    EXPECT_EQ(cut.error(), QStringLiteral("The WAV file contains a truncated chunk."));
}

TEST(WavChunks, LargeChunksAreListedButNeverRead) {
    const QByteArray big(int(kMaxHeldChunkBytes) + 1, 'g');
    const QByteArray file =
        riff(fmt16Stereo + chunk("guan", big) + chunk("LIST", "INFO") + chunk("data", QByteArray(4, 0)));
    CountingSource source(file);
    const auto list = readWavChunks(source);
    ASSERT_TRUE(list.ok());
    ASSERT_EQ(list->chunks.size(), 2u);
    EXPECT_EQ(list->chunks[0].size, kMaxHeldChunkBytes + 1);
    EXPECT_FALSE(list->chunks[0].contents);
    EXPECT_EQ(list->chunks[1].contents, QByteArray("INFO"));
    EXPECT_LT(source.bytesRead, 200'000u); // the container search and the headers, not the big chunk

    // Held contents are bounded for the whole file too: nine chunks of 1 MiB hold at most eight.
    QByteArray many = fmt16Stereo;
    for (int i = 0; i < 9; ++i) {
        many += chunk("iXML", QByteArray(int(kMaxHeldChunkBytes), 'x'));
    }
    const auto nine = listOf(riff(many + chunk("data", QByteArray(4, 0))));
    ASSERT_TRUE(nine.ok());
    ASSERT_EQ(nine->chunks.size(), 9u);
    EXPECT_TRUE(nine->chunks[7].contents);
    EXPECT_FALSE(nine->chunks[8].contents);

    // A flood of empty chunks stops being listed.
    QByteArray flood = fmt16Stereo;
    for (std::size_t i = 0; i < kMaxListedChunks + 5; ++i) {
        flood += chunk("LIST", {});
    }
    const auto crowded = listOf(riff(flood + chunk("data", QByteArray(4, 0))));
    ASSERT_TRUE(crowded.ok());
    EXPECT_EQ(crowded->chunks.size(), kMaxListedChunks);
    EXPECT_TRUE(crowded->listTruncated);
}

TEST(WavChunks, TheAnswerSurvivesItsJsonForm) {
    WavChunkList list;
    list.container = WavContainer::Bw64;
    list.chunks = {{"guan", 7, false, QByteArray("TE: 10\n")},
                   {QByteArray("\xA9nam", 4), 3, true, QByteArray("\x00\xFF\x7F", 3)},
                   {"iXML", 5'000'000, false, std::nullopt}};
    list.listTruncated = true;
    EXPECT_EQ(wavChunkListFromJson(toJson(list)), list);
}

TEST(WavChunks, AHundredMegabyteGuanoChunkIsListedWithoutBeingRead) {
    const QString path = scratchDir(QStringLiteral("chunks")) + QStringLiteral("/hostile.wav");
    constexpr std::uint32_t guanSize = 100'000'000;
    const QByteArray head = fmt16Stereo + QByteArray("guan") + le32(guanSize);
    const QByteArray tail = chunk("data", QByteArray(16, 3));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(riff(head, std::uint32_t(4 + head.size() + guanSize + tail.size())));
    // The chunk's contents are a hole in the file: nothing is stored, and reading it would cost 100 MB.
    ASSERT_TRUE(file.seek(file.pos() + guanSize));
    file.write(tail);
    file.close();
    const auto list = readWavChunks(path);
    ASSERT_TRUE(list.ok()) << list.error().toStdString();
    ASSERT_EQ(list->chunks.size(), 1u);
    EXPECT_EQ(list->chunks[0].size, guanSize);
    EXPECT_FALSE(list->chunks[0].contents);
}

/**
 * An RF64 file of 5 GiB of stereo 16-bit samples, written sparse: only the header, three frames near
 * the end and a GUANO chunk after the samples take room on disk.
 */
TEST(Rf64, ASparseFilePastFourGibibytesIsReadLikeAnyOther) {
    const QString path = scratchDir(QStringLiteral("rf64")) + QStringLiteral("/long.wav");
    constexpr std::uint64_t frames = (5ULL << 30) / 4;
    constexpr std::uint64_t dataSize = frames * 4;
    const QByteArray guan = chunk("guan", "GUANO|Version: 1.0\nTE: 1\n");
    const QByteArray head = fmt16Stereo + QByteArray("data") + le32(0xFFFFFFFF);
    const QByteArray bytes =
        rf64(head, dataSize, frames, "RF64", 0xFFFFFFFF,
             4 + 36 + std::uint64_t(head.size()) + dataSize + std::uint64_t(guan.size()));
    const std::uint64_t dataOffset = std::uint64_t(bytes.size());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
    // The last three frames: (1, -1), (2, -2), (32767, -32768).
    ASSERT_TRUE(file.seek(qint64(dataOffset + dataSize - 12)));
    file.write(le16(1) + le16(std::uint16_t(-1)) + le16(2) + le16(std::uint16_t(-2)) + le16(32767) +
               le16(0x8000));
    file.write(guan);
    file.close();
    ASSERT_EQ(std::uint64_t(QFile(path).size()), dataOffset + dataSize + std::uint64_t(guan.size()));

    const auto metadata = readWavMetadata(path);
    ASSERT_TRUE(metadata.ok()) << metadata.error().toStdString();
    EXPECT_EQ(metadata->dataOffset, dataOffset);
    EXPECT_EQ(metadata->dataSize, dataSize);
    EXPECT_EQ(metadata->sampleCount, frames);
    EXPECT_DOUBLE_EQ(metadata->duration, double(frames) / 384000.0);

    SampleRangeReader reader;
    const auto response = reader.read(path, frames - 3, 10);
    ASSERT_TRUE(response.ok()) << response.error().toStdString();
    ASSERT_EQ(response->size(), 32 + 4 * 3 * 2);
    float samples[6];
    std::memcpy(samples, response->constData() + 32, sizeof samples);
    const float left[] = {1.0f / 32768, 2.0f / 32768, 32767.0f / 32768};
    const float right[] = {-1.0f / 32768, -2.0f / 32768, -1.0f};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(samples[i], left[i]) << i;
        EXPECT_EQ(samples[3 + i], right[i]) << i;
    }

    // The chunk after 5 GiB of samples is found by the same walk.
    const auto list = readWavChunks(path);
    ASSERT_TRUE(list.ok()) << list.error().toStdString();
    EXPECT_EQ(list->container, WavContainer::Rf64);
    EXPECT_EQ(idsOf(*list), (QStringList{"guan+"}));
}

} // namespace
