/*
 * Checks the rules that turn a set of recordings into batch work: a fixed path order without
 * repeats, the split into shards, and the names of the files written for them. Sorting comes
 * first, because a shard is picked by position in the sorted list and machines must agree on that
 * order. The other tests are tables of inputs and expected results for parsing, naming and time
 * formatting.
 */
#include "batch/RecordingList.h"

#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>

using namespace kolibra;

namespace {

// Size and time are the same for every key, so the path alone tells the recordings apart.
std::vector<RecordingKey> keys(const QStringList& paths) {
    std::vector<RecordingKey> list;
    for (const QString& path : paths) {
        list.push_back({path, 10, QStringLiteral("2024-05-01T22:13:05.123Z")});
    }
    return list;
}

QStringList paths(const std::vector<RecordingKey>& list) {
    QStringList out;
    for (const RecordingKey& key : list) {
        out.append(key.path);
    }
    return out;
}

TEST(RecordingList, PathsSortAsUtf8BytesAndRepeatsGo) {
    // "-" and "." sort before "/", capitals before small letters, and a character beyond U+FFFF after
    // U+FFFD, which UTF-16 order would put before it.
    std::vector<RecordingKey> list =
        keys({QStringLiteral("a/x.wav"), QStringLiteral("a-b/x.wav"), QStringLiteral("b.wav"),
              QStringLiteral("B.wav"), QString::fromUtf8("\xf0\x9d\x84\x9e.wav"),
              QString::fromUtf8("\xef\xbf\xbd.wav"), QStringLiteral("a/x.wav"), QStringLiteral("a.b/x.wav")});
    // Sorting also drops repeats: eight paths go in, with a/x.wav twice, and seven come out.
    sortByPath(list);
    EXPECT_EQ(paths(list), (QStringList{QStringLiteral("B.wav"), QStringLiteral("a-b/x.wav"),
                                        QStringLiteral("a.b/x.wav"), QStringLiteral("a/x.wav"),
                                        QStringLiteral("b.wav"), QString::fromUtf8("\xef\xbf\xbd.wav"),
                                        QString::fromUtf8("\xf0\x9d\x84\x9e.wav")}));
    EXPECT_TRUE(pathBefore(QStringLiteral("a-b/x.wav"), QStringLiteral("a/x.wav")));
    // A path doesn't come before itself. Sorting algorithms need such a strict order and may
    // misbehave if equal elements compare as less.
    EXPECT_FALSE(pathBefore(QStringLiteral("a/x.wav"), QStringLiteral("a/x.wav")));
}

// The index counts from 0, so 99/100 is the last shard of a hundred and 100/100 is refused. Both
// numbers must be bare digits: a sign is refused on either side, even a plus that would leave the
// value unchanged.
TEST(RecordingList, ShardsAreReadAsKOfN) {
    const struct {
        const char* text;
        std::optional<Shard> shard;
    } cases[] = {
        {"0/1", Shard{0, 1}},      {"3/100", Shard{3, 100}}, {"99/100", Shard{99, 100}},
        {"100/100", std::nullopt}, {"-1/4", std::nullopt},   {"1/0", std::nullopt},
        {"+1/4", std::nullopt},    {"1/+4", std::nullopt},   {"2", std::nullopt},
        {"a/b", std::nullopt},     {"1/4/2", std::nullopt},  {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseShard(QString::fromLatin1(c.text)), c.shard) << c.text;
    }
}

TEST(RecordingList, ShardsTakeEveryRecordingOnceAndInOrder) {
    QStringList all;
    for (int i = 0; i < 11; ++i) {
        // Padding to two digits makes text order match number order; without it f10 would sort
        // before f2.
        all.append(QStringLiteral("f%1.wav").arg(i, 2, 10, QLatin1Char('0')));
    }
    const std::vector<RecordingKey> sorted = keys(all);
    // With 3 shards the 11 recordings split into 4, 4 and 3. With 20 there are more shards than
    // recordings, so nine slices are empty, which is not an error.
    for (const int count : {1, 3, 11, 20}) {
        QStringList seen;
        for (int index = 0; index < count; ++index) {
            const QStringList slice = paths(shardOf(sorted, {index, count}));
            // Every N-th: slices differ by one recording at most, each in path order.
            EXPECT_LE(std::abs(slice.size() - all.size() / count), 1) << index << "/" << count;
            QStringList ordered = slice;
            std::sort(ordered.begin(), ordered.end());
            EXPECT_EQ(slice, ordered);
            seen += slice;
        }
        seen.sort();
        // Comparing the sorted union with the full list catches a recording that was left out as
        // well as one taken twice.
        EXPECT_EQ(seen, all) << count;
    }
}

// The recording's path is rebuilt below the picture folder. A leading slash or ".." is dropped, so
// the result stays under that folder, and inner "." and ".." are resolved. The ending is replaced
// only when the file name has one: the dot in night.1 belongs to a folder, and the first dot of
// .hidden starts the name.
TEST(RecordingList, PicturesMirrorTheRecordingsPath) {
    const struct {
        const char* folder;
        const char* recording;
        const char* picture;
    } cases[] = {
        {"pics", "survey/site 1/x.WAV", "pics/survey/site 1/x.png"},
        {"pics/", "/data/survey/x.wav", "pics/data/survey/x.png"},
        {"pics", "../survey/./x.wav", "pics/survey/x.png"},
        {"pics", "survey/../other/x.wav", "pics/other/x.png"},
        {"pics", "night.1/x.y.wav", "pics/night.1/x.y.png"},
        {"pics", "night.1/noext", "pics/night.1/noext.png"},
        {"pics", "s/.hidden", "pics/s/.hidden.png"},
        {"/", "x.wav", "/x.png"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mirroredPicturePath(QString::fromUtf8(c.folder), QString::fromUtf8(c.recording)),
                  QString::fromUtf8(c.picture))
            << c.recording;
    }
}

// A .csv or .TXT ending gives way to the new one, while the .1 of night.1 stays as part of the
// name. A trailing slash is dropped, so the errors file lands beside the folder, and a shard adds
// its numbers so that shards sharing an output don't share an errors file.
TEST(RecordingList, ErrorsFilesAreNamedAfterTheOutputAndTheShard) {
    const struct {
        const char* output;
        std::optional<Shard> shard;
        const char* errors;
    } cases[] = {
        {"calls.csv", std::nullopt, "calls.errors.csv"},
        {"out/calls.TXT", std::nullopt, "out/calls.errors.csv"},
        {"pictures", std::nullopt, "pictures.errors.csv"},
        {"pictures/", Shard{3, 100}, "pictures.errors-3-of-100.csv"},
        {"night.1", std::nullopt, "night.1.errors.csv"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(errorsFilePath(QString::fromUtf8(c.output), c.shard), QString::fromUtf8(c.errors))
            << c.output;
    }
}

TEST(RecordingList, ModificationTimesAreUtcToTheMillisecond) {
    // The milliseconds are written even when they are zero, so the text keeps one width.
    EXPECT_EQ(modifiedText(0), QStringLiteral("1970-01-01T00:00:00.000Z"));
    EXPECT_EQ(modifiedText(1'714'601'585'123), QStringLiteral("2024-05-01T22:13:05.123Z"));
}

} // namespace
