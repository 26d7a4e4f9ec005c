// The samples of the next recording read beforehand: opening it reads memory, not the file.
#include "audio/ReadAheadFiles.h"

#include "FakeAudioFiles.h"

#include <gtest/gtest.h>

namespace kolibra {
namespace {

std::vector<float> valuesOf(const RangeResult& range) {
    const auto span = range.channels.at(0).span();
    return {span.begin(), span.end()};
}

class ReadAheadFilesTest : public ::testing::Test {
protected:
    /** Answers the header of a 1,000-frame stereo file, then its whole range. */
    void answerWholeFile(std::size_t metadataCall, std::size_t rangeCall) {
        files.metadataCalls.at(metadataCall).answer(test::pcmMetadata(2, 1000, 1000));
        ASSERT_TRUE(test::settle([&] { return files.rangeCalls.size() > rangeCall; }));
        EXPECT_EQ(files.rangeCalls[rangeCall].start, 0);
        EXPECT_EQ(files.rangeCalls[rangeCall].count, 1000);
        RangeResult whole = test::rampRange(2, 0, 1000);
        whole.duration = 1.0;
        files.rangeCalls[rangeCall].answer(whole);
    }

    test::FakeAudioFiles files;
    ReadAheadFiles readAhead{files};
};

TEST_F(ReadAheadFilesTest, ReadsOfAHeldFileAreServedFromMemoryEvenWhileItIsStillRead) {
    readAhead.readAhead(u"/n/r2.wav"_qs);
    readAhead.readAhead(u"/n/r2.wav"_qs); // asked twice, read once
    ASSERT_EQ(files.metadataCalls.size(), 1u);
    // The opening asks for its preview before the read ahead has finished: it waits for it.
    QFuture<RangeResult> preview = readAhead.readFileRange(u"/n/r2.wav"_qs, 0, 300);
    answerWholeFile(0, 0);
    ASSERT_TRUE(test::settle([&] { return preview.isFinished(); }));
    EXPECT_EQ(files.rangeCalls.size(), 1u) << "the preview did not read the file again";
    EXPECT_EQ(preview.result().sampleCount, 300);
    EXPECT_EQ(preview.result().channels.size(), 2u);
    EXPECT_TRUE(readAhead.holds(u"/n/r2.wav"_qs));

    // Later reads are sliced at once, clamped to the file's end.
    QFuture<RangeResult> tail = readAhead.readFileRange(u"/n/r2.wav"_qs, 900, 500);
    ASSERT_TRUE(tail.isFinished());
    EXPECT_EQ(tail.result().startSample, 900);
    EXPECT_EQ(tail.result().sampleCount, 100);
    EXPECT_DOUBLE_EQ(tail.result().duration, 0.1);
    EXPECT_EQ(valuesOf(tail.result()).front(), 900.0F);
    EXPECT_EQ(files.rangeCalls.size(), 1u);

    // Another file, and reads past the held samples, go to the host.
    readAhead.readFileRange(u"/n/r9.wav"_qs, 0, 10);
    readAhead.readFileRange(u"/n/r2.wav"_qs, 1000, 10);
    EXPECT_EQ(files.rangeCalls.size(), 3u);
}

TEST_F(ReadAheadFilesTest, OnlyTheLatestFilesAreHeldAndASaveDropsItsFile) {
    for (const QString& path : {u"/n/a.wav"_qs, u"/n/b.wav"_qs, u"/n/c.wav"_qs}) {
        readAhead.readAhead(path);
    }
    for (std::size_t i = 0; i < 3; ++i) {
        answerWholeFile(i, i);
    }
    test::settle([] { return false; }, 50);
    EXPECT_FALSE(readAhead.holds(u"/n/a.wav"_qs)) << "two files are held: the current one and the next";
    EXPECT_TRUE(readAhead.holds(u"/n/b.wav"_qs));
    EXPECT_TRUE(readAhead.holds(u"/n/c.wav"_qs));
    ASSERT_TRUE(readAhead.openSaveSink(u"/n/c.wav"_qs).ok());
    ASSERT_TRUE(test::settle([&] { return !readAhead.holds(u"/n/c.wav"_qs); }));
    EXPECT_TRUE(readAhead.holds(u"/n/b.wav"_qs));
}

TEST_F(ReadAheadFilesTest, AFailedReadAheadLeavesTheReadsToTheHost) {
    readAhead.readAhead(u"/n/r2.wav"_qs);
    QFuture<RangeResult> waiting = readAhead.readFileRange(u"/n/r2.wav"_qs, 0, 10);
    files.metadataCalls[0].answer(Failure{u"gone"_qs});
    ASSERT_TRUE(test::settle([&] { return files.rangeCalls.size() == 1; }))
        << "the waiting read asks the host";
    EXPECT_EQ(files.rangeCalls[0].count, 10);
    files.rangeCalls[0].answer(test::rampRange(1, 0, 10));
    ASSERT_TRUE(test::settle([&] { return waiting.isFinished(); }));
    EXPECT_EQ(waiting.result().sampleCount, 10);
    readAhead.readFileRange(u"/n/r2.wav"_qs, 0, 10);
    EXPECT_EQ(files.rangeCalls.size(), 2u) << "later reads go to the host";
    EXPECT_FALSE(readAhead.holds(u"/n/r2.wav"_qs));
}

} // namespace
} // namespace kolibra
