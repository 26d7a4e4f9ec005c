/*
 * Checks reading recordings whole, describing a file's properties and loading tables as text. A
 * wrong extension is refused with a text of the command's own, while a missing file with a fitting
 * extension gives the system's text. Times are whole seconds since 1970 or nothing, and table
 * bytes are decoded without ever failing.
 */
#include "host/FileCommands.h"

#include "HostFixtures.h"

#include <QDateTime>
#include <QFile>
#include <gtest/gtest.h>

namespace kolibra {
namespace {

using test::makeTree;
using test::scratchDir;

TEST(ReadAudioFile, OnlyWavExtensionsAreRead) {
    const QString dir = scratchDir(u"read-audio"_qs);
    // The filler is no WAV header, so getting it back unchanged shows that the extension decides
    // and the contents are not examined.
    makeTree(dir, {u"x.txt"_qs, u"x.WAV"_qs}, QByteArray(44, '\x7f'));
    // Refused on the name alone: a missing x.doc gives the same text, not a system error.
    EXPECT_EQ(readAudioFile(dir + u"/x.txt"_qs).error(), u"Only WAV files can be opened."_qs);
    EXPECT_EQ(readAudioFile(dir + u"/missing.doc"_qs).error(), u"Only WAV files can be opened."_qs);
    EXPECT_EQ(readAudioFile(dir + u"/x.WAV"_qs).value(), QByteArray(44, '\x7f'));
    EXPECT_EQ(readAudioFile(dir + u"/missing.wav"_qs).error(), u"No such file or directory"_qs);
}

TEST(FileProperties, NamesSizeAndTimes) {
    const QString dir = scratchDir(u"properties"_qs);
    makeTree(dir, {u"rec.wav"_qs}, QByteArray(1536, 'x'));
    QFile file(dir + u"/rec.wav"_qs);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // The extra 900 ms tell truncation from rounding: 1700000000.9 must give 1700000000, not
    // 1700000001.
    const QDateTime modified = QDateTime::fromSecsSinceEpoch(1700000000).addMSecs(900);
    ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    // Closed before the properties are read, so that nothing done through this handle can still
    // alter the file.
    file.close();

    const auto properties = getFileProperties(dir + u"/rec.wav"_qs);
    ASSERT_TRUE(properties.ok()) << properties.error().toStdString();
    EXPECT_EQ(properties.value().name, u"rec.wav"_qs);
    EXPECT_EQ(properties.value().itemType, u"wav"_qs);
    EXPECT_EQ(properties.value().location, dir);
    EXPECT_EQ(properties.value().size, 1536u);
    EXPECT_EQ(properties.value().modifiedAt, std::optional<std::uint64_t>(1700000000)); // fraction dropped
    // Creation time where the file system records it (Linux statx); either way never before 1970.
    if (properties.value().createdAt) {
        // The file was created just now and only its modification time was set back, so a creation
        // time equal to that value would mean the wrong field was read.
        EXPECT_GT(*properties.value().createdAt, 1700000000u);
    }
}

TEST(FileProperties, TimesBefore1970AreNull) {
    const QString dir = scratchDir(u"properties-1965"_qs);
    makeTree(dir, {u"old.wav"_qs});
    QFile file(dir + u"/old.wav"_qs);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // The time is answered as an unsigned number. A moment before 1970 has negative seconds, which
    // would wrap to a huge value, so it is left out instead.
    ASSERT_TRUE(file.setFileTime(QDateTime(QDate(1965, 5, 1), QTime(12, 0), Qt::UTC),
                                 QFileDevice::FileModificationTime));
    file.close();
    const auto properties = getFileProperties(dir + u"/old.wav"_qs);
    ASSERT_TRUE(properties.ok());
    EXPECT_EQ(properties.value().modifiedAt, std::nullopt);
}

TEST(FileProperties, Failures) {
    const QString dir = scratchDir(u"properties-fail"_qs);
    makeTree(dir, {u"a.txt"_qs});
    EXPECT_EQ(getFileProperties(dir + u"/a.txt"_qs).error(), u"The file must use the .wav extension."_qs);
    EXPECT_EQ(getFileProperties(dir + u"/gone.wav"_qs).error(), u"No such file or directory"_qs);
    // A bare name has an empty location.
    EXPECT_EQ(getFileProperties(u"gone.wav"_qs).error(), u"No such file or directory"_qs);
}

TEST(CsvFile, DecodingReplacesInvalidBytesAndKeepsTheMark) {
    struct Case {
        QByteArray bytes;
        QString text;
    };
    // 0xE9 announces a three-byte sequence, but ';' cannot continue it: one replacement, and ';'
    // survives. 0xE2 0x82 is a valid start cut short and gives one replacement for both bytes.
    // 0xC0 can never begin a sequence and 0xAF cannot stand alone, so they give two. The literal
    // before "b" is split because "\x82b" would be read as one longer escape.
    const Case cases[] = {
        {QByteArray("caf\xE9;1"), QString::fromUtf16(u"caf\uFFFD;1")}, // Latin-1 é
        {QByteArray("\xEF\xBB\xBFnom"), QChar(0xFEFF) + u"nom"_qs},    // the mark stays
        {QByteArray("a\xE2\x82"
                    "b"),
         QString::fromUtf16(u"a\uFFFDb")},                                   // one per broken sequence
        {QByteArray("\xF0\x9F\x98\x80"), QString::fromUtf16(u"\U0001F600")}, // valid 4-byte
        {QByteArray("x\xC0\xAFy"), QString::fromUtf16(u"x\uFFFD\uFFFDy")},   // overlong form
    };
    for (const Case& c : cases) {
        // The message shows hex because the bytes may not be printable.
        EXPECT_EQ(decodeUtf8Lossy(c.bytes), c.text) << c.bytes.toHex().toStdString();
    }
}

TEST(CsvFile, ReadsCsvAndTxtOnly) {
    const QString dir = scratchDir(u"csv"_qs);
    makeTree(dir, {u"t.CSV"_qs, u"t.txt"_qs, u"t.tsv"_qs}, QByteArray("a;b\r\n"));
    const auto csv = readCsvFile(dir + u"/t.CSV"_qs);
    ASSERT_TRUE(csv.ok());
    EXPECT_EQ(csv.value().name, u"t.CSV"_qs);
    EXPECT_EQ(csv.value().path, dir + u"/t.CSV"_qs);
    // The line ending stays "\r\n": the text is not normalised on reading.
    EXPECT_EQ(csv.value().content, u"a;b\r\n"_qs);
    EXPECT_TRUE(readCsvFile(dir + u"/t.txt"_qs).ok());
    EXPECT_EQ(readCsvFile(dir + u"/t.tsv"_qs).error(), u"The file must use the .csv or .txt extension."_qs);
}

} // namespace
} // namespace kolibra
