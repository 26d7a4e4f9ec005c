#include "host/TextEncoding.h"

#include "HostFixtures.h"
#include "host/FileCommands.h"
#include "host/SaveCommands.h"

#include <gtest/gtest.h>

using namespace kolibra;
using namespace kolibra::test;

namespace {

TEST(TableTextDecoding, Utf8WhenValidOrMarkedElseWindows1252) {
    struct Case {
        QByteArray bytes;
        QString text;
        TextEncoding encoding;
    };
    const Case cases[] = {
        {QByteArray("caf\xC3\xA9;1"), u"café;1"_qs, TextEncoding::Utf8},
        {QByteArray("plain;ascii"), u"plain;ascii"_qs, TextEncoding::Utf8},
        {QByteArray(), QString(), TextEncoding::Utf8},
        {QByteArray("caf\xE9;1"), u"café;1"_qs, TextEncoding::Windows1252},
        {QByteArray("\x80\x85\x8A\x9C\x9F \xAB\xBB\xFF"), u"€…ŠœŸ «»ÿ"_qs, TextEncoding::Windows1252},
        // Unassigned bytes keep their value as C1 controls, so they are written back unchanged.
        {QByteArray("\x81\x8D\x8F\x90\x9D\xE9"), u"\u0081\u008D\u008F\u0090\u009Dé"_qs,
         TextEncoding::Windows1252},
        // A damaged UTF-8 file with its mark stays UTF-8 rather than turning every accent into two letters.
        {QByteArray("\xEF\xBB\xBF\xC3\xA9\xE9"), u"\uFEFFé\uFFFD"_qs, TextEncoding::Utf8},
        // Valid-looking pairs in a Latin text do not make it UTF-8 when another byte breaks the rules.
        {QByteArray("\xC3\xA9t\xE9"), u"Ã©té"_qs, TextEncoding::Windows1252},
        {QByteArray("\xC3\xA9t\xC3\xA9\xE9\xE8"), u"Ã©tÃ©éè"_qs, TextEncoding::Windows1252},
        // A UTF-8 file damaged in a few places stays UTF-8: its valid sequences outnumber the broken ones.
        {QByteArray("caf\xC3\xA9;cr\xC3\xA8me;\xE9t\xC3\xA9"), u"café;crème;\uFFFDté"_qs, TextEncoding::Utf8},
        {QByteArray("S\xC3\xA9rotine;\xE2\x82\xAC\x80;\xF0\x9F\xA6\x87"), u"Sérotine;€\uFFFD;🦇"_qs,
         TextEncoding::Utf8},
        // A sequence cut by the end of the file is one broken sequence.
        {QByteArray("\xC3\xA9\xC3\xA8\xE2\x82"), u"éè\uFFFD"_qs, TextEncoding::Utf8},
        // UTF-16 by its mark, in either byte order; the mark stays, as UTF-8's does.
        {QByteArray("\xFF\xFEn\0;\0\xE9\0\n\0\x3E\xD8\x87\xDD", 14), u"\uFEFFn;é\n🦇"_qs,
         TextEncoding::Utf16},
        {QByteArray("\xFE\xFF\0n\0;\0\xE9", 8), u"\uFEFFn;é"_qs, TextEncoding::Utf16},
        // A lone surrogate and a last odd byte become U+FFFD rather than NULs or Latin letters.
        {QByteArray("\xFF\xFE\x3E\xD8x\0\x41", 7), u"\uFEFF\uFFFDx\uFFFD"_qs, TextEncoding::Utf16},
    };
    for (const Case& c : cases) {
        const DecodedText decoded = decodeTableText(c.bytes);
        EXPECT_EQ(decoded.text, c.text) << c.bytes.toHex().toStdString();
        EXPECT_EQ(decoded.encoding, c.encoding) << c.bytes.toHex().toStdString();
    }
}

TEST(TableTextEncoding, EveryWindows1252ByteRoundTrips) {
    QByteArray all;
    for (int byte = 0; byte < 256; ++byte) {
        all.append(char(byte));
    }
    const DecodedText decoded = decodeTableText(all);
    ASSERT_EQ(decoded.encoding, TextEncoding::Windows1252);
    EXPECT_EQ(encodeText(decoded.text, TextEncoding::Windows1252), all);
}

// Plain text is decoded eight bytes at a time: a byte must read the same wherever it falls in a block,
// and a UTF-8 sequence the same whether a block boundary cuts it or not.
TEST(TableTextEncoding, BytesReadTheSameAtEveryOffset) {
    for (int byte = 0x80; byte < 0x100; ++byte) {
        const QString alone = decodeTableText(QByteArray(1, char(byte))).text;
        for (int offset = 0; offset < 17; ++offset) {
            const QByteArray text = QByteArray(offset, 'a') + char(byte) + QByteArray(20 - offset, 'b');
            const DecodedText decoded = decodeTableText(text);
            ASSERT_EQ(decoded.encoding, TextEncoding::Windows1252) << byte << " at " << offset;
            ASSERT_EQ(decoded.text, QString(offset, u'a') + alone + QString(20 - offset, u'b'))
                << byte << " at " << offset;
        }
    }
    for (int offset = 0; offset < 17; ++offset) {
        const DecodedText decoded = decodeTableText(QByteArray(offset, 'a') + "\xE2\x82\xAC" + "b");
        EXPECT_EQ(decoded.encoding, TextEncoding::Utf8) << offset;
        EXPECT_EQ(decoded.text, QString(offset, u'a') + u"€b"_qs) << offset;
    }
}

TEST(TableTextEncoding, Utf16IsWrittenBackLittleEndianWithItsMark) {
    const QByteArray file("\xFF\xFEn\0;\0\xE9\0\x3E\xD8\x87\xDD", 12);
    const DecodedText decoded = decodeTableText(file);
    EXPECT_EQ(encodeText(decoded.text, TextEncoding::Utf16), file);
    // A text that lost its mark gets one, so that it is read back as UTF-16.
    EXPECT_EQ(encodeText(u"é"_qs, TextEncoding::Utf16), QByteArray("\xFF\xFE\xE9\0", 4));
    EXPECT_TRUE(canEncode(u"✓😀"_qs, TextEncoding::Utf16));
    EXPECT_EQ(encodingFromName(encodingName(TextEncoding::Utf16)), TextEncoding::Utf16);
}

TEST(TableTextEncoding, CharactersOutsideWindows1252AreRefused) {
    for (const QString& text : {u"✓"_qs, u"\u0080"_qs, u"ł"_qs, u"😀"_qs}) {
        EXPECT_FALSE(canEncode(text, TextEncoding::Windows1252)) << text.toStdString();
        EXPECT_EQ(encodeText(text, TextEncoding::Windows1252), std::nullopt) << text.toStdString();
        EXPECT_TRUE(canEncode(text, TextEncoding::Utf8));
    }
    EXPECT_EQ(encodeText(u"é€"_qs, TextEncoding::Windows1252), QByteArray("\xE9\x80"));
    EXPECT_EQ(encodingFromName(u"windows-1252"_qs), TextEncoding::Windows1252);
    EXPECT_EQ(encodingFromName(u"latin1"_qs), std::nullopt);
}

TEST(TableTextFiles, ReadCsvFileRemembersTheEncoding) {
    const QString dir = scratchDir(u"csv-encoding"_qs);
    makeTree(dir, {u"t.csv"_qs},
             QByteArray("esp\xE8"
                        "ce"));
    const auto csv = readCsvFile(dir + u"/t.csv"_qs);
    ASSERT_TRUE(csv.ok());
    EXPECT_EQ(csv->content, u"espèce"_qs);
    EXPECT_EQ(csv->encoding, TextEncoding::Windows1252);
}

TEST(TableTextFiles, SaveCsvFileWritesTheEncodingAskedForOverTheBridge) {
    BridgeFixture host;
    const QString dir = scratchDir(u"save-encoding"_qs);
    const std::string path = (dir + u"/t.csv"_qs).toStdString();
    const Json content = "S\xC3\xA9rotine \xE2\x82\xAC";
    EXPECT_EQ(
        host.call(u"save_csv_file"_qs,
                  {{"path", path}, {"content", content}, {"saveAs", false}, {"encoding", "windows-1252"}})
            .jsonValue(),
        path);
    EXPECT_EQ(readBytes(dir + u"/t.csv"_qs), QByteArray("S\xE9rotine \x80"));
    // Without an encoding the text is written as UTF-8.
    host.call(u"save_csv_file"_qs, {{"path", path}, {"content", content}, {"saveAs", false}});
    EXPECT_EQ(readBytes(dir + u"/t.csv"_qs), QByteArray("S\xC3\xA9rotine \xE2\x82\xAC"));
    // Refusals leave the file as it was.
    EXPECT_EQ(host.call(u"save_csv_file"_qs, {{"path", path},
                                              {"content", "\xE2\x9C\x93"},
                                              {"saveAs", false},
                                              {"encoding", "windows-1252"}})
                  .errorText(),
              u"The text cannot be written in windows-1252."_qs);
    EXPECT_EQ(host.call(u"save_csv_file"_qs,
                        {{"path", path}, {"content", "x"}, {"saveAs", false}, {"encoding", "latin1"}})
                  .errorText(),
              u"Unsupported text encoding."_qs);
    EXPECT_EQ(readBytes(dir + u"/t.csv"_qs), QByteArray("S\xC3\xA9rotine \xE2\x82\xAC"));
    EXPECT_TRUE(host.dialogs.requests().isEmpty());
}

} // namespace
