/*
 * Checks how the chunks around a recording's samples are gathered on reading and given back on
 * saving. recordingMetadataFrom joins a chunk list with the header values; chunksToSave takes the
 * new frame count and rate and adjusts Length and Samplerate in the GUANO text to them. A chunk
 * may be listed without contents, and such a chunk can be reported but not saved.
 */
#include "metadata/RecordingMetadata.h"

#include <gtest/gtest.h>

namespace kolibra {
namespace {

// Takes exactly 4 characters as the id and derives the size from the contents, so the two agree.
WavChunk held(const char* id, const QByteArray& contents, bool afterData = false) {
    return {QByteArray(id, 4), std::uint64_t(contents.size()), afterData, contents};
}

WavChunk unread(const char* id, std::uint64_t size) {
    return {QByteArray(id, 4), size, false, std::nullopt};
}

WavMetadata header(std::uint32_t rate, std::uint64_t frames) {
    WavMetadata m;
    m.sampleRate = rate;
    m.sampleCount = frames;
    return m;
}

// Returns the first match. A missing chunk and one without contents both give an empty array, so
// ids and counts are asserted separately.
QByteArray contentsOf(const std::vector<WavChunk>& chunks, const char* id) {
    for (const WavChunk& chunk : chunks) {
        if (chunk.id == QByteArrayView(id, 4)) {
            return chunk.contents.value_or(QByteArray());
        }
    }
    return {};
}

TEST(RecordingMetadata, AFileWithoutMetadataChunksHasNone) {
    EXPECT_EQ(recordingMetadataFrom({}, header(384000, 10)), nullptr);
    EXPECT_EQ(declaredTimeExpansion(nullptr), std::nullopt);
}

TEST(RecordingMetadata, ReadsTheFirstGuanoChunkAndNamesTheOthers) {
    WavChunkList list;
    list.chunks = {held("LIST", "INFOISFT"), held("guan", "TE: 10\nMake: A\n"),
                   held("bext", QByteArray(602, 'b')), held("guan", "TE: 1\n"), held("LIST", "INFO", true)};
    const RecordingMetadataPtr metadata = recordingMetadataFrom(list, header(38400, 100));
    ASSERT_NE(metadata, nullptr);
    ASSERT_TRUE(metadata->guano);
    EXPECT_EQ(metadata->guano->value(u"Make"), QStringLiteral("A"));
    EXPECT_EQ(declaredTimeExpansion(metadata.get()), 10.0);
    // The second LIST adds no second entry, and guan chunks are left out. The later guan says TE:
    // 1, so the factor 10 above can only come from the first.
    EXPECT_EQ(metadata->otherChunkIds(), (QStringList{"LIST", "bext"}));
    EXPECT_EQ(metadata->unreadGuanoSize(), std::nullopt);

    WavChunkList hostile;
    hostile.chunks = {unread("guan", 100'000'000)};
    const RecordingMetadataPtr refused = recordingMetadataFrom(hostile, header(384000, 1));
    EXPECT_FALSE(refused->guano);
    // With no parsed fields, this size is what shows that a block was there but not read; for a
    // block that was read it is nullopt.
    EXPECT_EQ(refused->unreadGuanoSize(), 100'000'000u);
}

TEST(RecordingMetadata, ASaveWritesEveryReadChunkInOrderWithTheGuanoLengthOfTheSavedSequence) {
    WavChunkList list;
    list.chunks = {held("LIST", "INFOINAM"), unread("iXML", 5'000'000),
                   held("guan", "GUANO|Version: 1.0\nLength: 10.0\nSamplerate: 384000\nMake: X\n"),
                   held("bext", "odd", true)};
    const RecordingMetadataPtr metadata = recordingMetadataFrom(list, header(384000, 3'840'000));

    // A cut that leaves 2.5 s.
    const std::vector<WavChunk> saved = chunksToSave(*metadata, 960'000, 384000);
    ASSERT_EQ(saved.size(), 3u); // the chunk that was never read cannot be written
    EXPECT_EQ(saved[0].id, "LIST");
    EXPECT_EQ(saved[1].id, "guan");
    EXPECT_EQ(saved[2].id, "bext");
    EXPECT_TRUE(saved[2].afterData);
    EXPECT_EQ(contentsOf(saved, "guan"), "GUANO|Version: 1.0\nLength: 2.5\nSamplerate: 384000\nMake: X\n");
    // Length went from 10.0 to 2.5, one byte shorter, so the size from the original file would no
    // longer fit.
    EXPECT_EQ(saved[1].size, std::uint64_t(saved[1].contents->size()));
    EXPECT_EQ(contentsOf(saved, "LIST"), "INFOINAM");
}

TEST(RecordingMetadata, GuanoValuesKeepTheirRelationToTheHeader) {
    struct Case {
        const char* name;
        QByteArray guano;
        std::uint32_t sourceRate;
        std::uint64_t sourceFrames;
        std::uint64_t savedFrames;
        double savedRate;
        QByteArray expected;
    };
    // In the first case the header gives 384,000 / 38,400 = 10 s while Length says 1, a tenth; the
    // save lasts 5 s, so 0.5 is written. In the second, 1,000,003 / 250,000 = 4.000012 s is close
    // enough to 4.0 to be the file's own length, so 500,000 / 250,000 gives 2, not a scaled
    // 1.999994. Doubling the rate doubles Samplerate and halves the time of the same frames.
    const Case cases[] = {
        // A time-expanded file declared at 38,400 Hz whose recorder wrote the real rate and length.
        {"real rate and time of a time-expanded file", "TE: 10\nSamplerate: 384000\nLength: 1\n", 38400,
         384000, 192000, 38400, "TE: 10\nSamplerate: 384000\nLength: 0.5\n"},
        // The file's own rate and length, rounded as a recorder writes them.
        {"the file's own values", "Samplerate: 250000\nLength: 4.0\n", 250000, 1'000'003, 500'000, 250000,
         "Samplerate: 250000\nLength: 2\n"},
        {"a sample rate changed before saving", "Samplerate: 250000\nLength: 4\n", 250000, 1'000'000,
         1'000'000, 500000, "Samplerate: 500000\nLength: 2\n"},
        {"no length and no rate: nothing is added", "Make: X\n", 384000, 10, 5, 384000, "Make: X\n"},
        {"an unreadable length is replaced by the saved one", "Length: soon\n", 1000, 1000, 1500, 1000,
         "Length: 1.5\n"},
    };
    for (const Case& c : cases) {
        WavChunkList list;
        list.chunks = {held("guan", c.guano)};
        const RecordingMetadataPtr metadata =
            recordingMetadataFrom(list, header(c.sourceRate, c.sourceFrames));
        EXPECT_EQ(contentsOf(chunksToSave(*metadata, c.savedFrames, c.savedRate), "guan"), c.expected)
            << c.name;
    }
}

} // namespace
} // namespace kolibra
