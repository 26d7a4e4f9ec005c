/*
 * Checks that a file's old samples stay readable after a save has replaced it, and that isSameFile
 * compares files, not spellings. KeptFileContent::keep yields a path that SampleRangeReader can
 * read although no such file exists on disk. That path works only as long as the kept object
 * lives.
 */
#include "host/KeptFileContent.h"

#include "HostFixtures.h"
#include "host/SampleRangeReader.h"
#include "host/SaveCommands.h"
#include "support/WavBytes.h"

#include <QFile>
#include <cstring>
#include <gtest/gtest.h>

namespace kolibra {
namespace {

using test::scratchDir;

/** The first sample of a range response, as a 16-bit value. */
int firstSample(const Result<QByteArray>& response) {
    EXPECT_TRUE(response.ok()) << response.error().toStdString();
    float value = 0;
    // The first sample is a 4-byte float at offset 32, so 36 bytes are needed. Anything shorter
    // leaves the value at 0.
    if (response.ok() && response.value().size() >= 36) {
        std::memcpy(&value, response.value().constData() + 32, 4);
    }
    // Samples come scaled by 1/32768, so 200 arrives as 200/32768. Rounding instead of truncating
    // guards against a result just below the whole number.
    return int(std::lround(value * 32768));
}

TEST(KeptFileContent, TheReplacedSamplesStayReadableWhileKept) {
    const QString path = scratchDir(u"kept"_qs) + u"/rec.wav"_qs;
    ASSERT_TRUE(writeFileAtomically(path, test::pcm16Wav(1, 1000, {100, 200, 300})).ok());
    auto kept = KeptFileContent::keep(path);
    ASSERT_TRUE(kept.ok()) << kept.error().toStdString();
    const QString keptPath = kept.value()->path();
    EXPECT_TRUE(keptPath.endsWith(u"/rec.wav"_qs));
    EXPECT_FALSE(QFile::exists(keptPath)); // nothing is written beside the file

    // A save replaces the file with other samples.
    ASSERT_TRUE(writeFileAtomically(path, test::pcm16Wav(1, 1000, {-7, -8})).ok());
    SampleRangeReader reader;
    // One reader serves both paths: the real one gives the new samples, the kept one still the
    // old, where index 1 is 200.
    EXPECT_EQ(firstSample(reader.read(path, 0, 3)), -7);
    EXPECT_EQ(firstSample(reader.read(keptPath, 1, 2)), 200);

    // Released: the old samples are gone and the kept name reads nothing.
    kept = Failure{};
    EXPECT_FALSE(reader.read(keptPath, 0, 1).ok());
    EXPECT_FALSE(keptContentOpenPath(keptPath));
    EXPECT_FALSE(keptContentOpenPath(path));
}

TEST(KeptFileContent, SameFileFollowsLinksAndNeedsBothFiles) {
    const QString dir = scratchDir(u"same-file"_qs);
    const QString a = dir + u"/a.wav"_qs;
    const QString b = dir + u"/b.wav"_qs;
    const QString link = dir + u"/link.wav"_qs;
    ASSERT_TRUE(writeFileAtomically(a, "a").ok());
    ASSERT_TRUE(writeFileAtomically(b, "b").ok());
    ASSERT_TRUE(QFile::link(a, link));
    EXPECT_TRUE(isSameFile(a, a));
    EXPECT_TRUE(isSameFile(link, a));
    // The spelling differs but the file is the same, so comparing path strings would not be
    // enough.
    EXPECT_TRUE(isSameFile(dir + u"/./a.wav"_qs, a));
    EXPECT_FALSE(isSameFile(a, b));
    EXPECT_FALSE(isSameFile(a, dir + u"/missing.wav"_qs));
    // A name in the style of a kept path is no file on disk and so equals none.
    EXPECT_FALSE(isSameFile(u"kolibra-kept:1/a.wav"_qs, a));
    EXPECT_FALSE(KeptFileContent::keep(dir + u"/missing.wav"_qs).ok());
}

} // namespace
} // namespace kolibra
