/*
 * Feeds the GUANO functions with blocks as they stand in a WAV chunk and compares complete
 * results. parseGuano turns bytes into ordered fields, with a count of skipped lines and flags for
 * what was cut or refused; typed values and JSON are then read from those fields. guanoWithValues
 * and guanoWithField work on the bytes instead: the first changes only keys that are present, the
 * second adds its key when absent. Both answer nullopt for a block that is not text.
 */
#include "metadata/Guano.h"

#include <gtest/gtest.h>

namespace kolibra {
namespace {

// Keeps the given order, which the list comparisons depend on, and decodes both parts as UTF-8.
QList<GuanoField> fields(std::initializer_list<std::pair<const char*, const char*>> list) {
    QList<GuanoField> out;
    for (const auto& [key, value] : list) {
        out.append({QString::fromUtf8(key), QString::fromUtf8(value)});
    }
    return out;
}

TEST(Guano, ReadsFieldsAsRecordersWriteThem) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QList<GuanoField> expected;
        int ignoredLines = 0;
    };
    // A line splits at its first colon, so the timestamp keeps its own. In Note, a backslash
    // followed by n becomes a line break, but the same two characters in the path of Original
    // Filename must stay as they are. Blank lines and NUL padding are not counted as ignored;
    // "just text" and ": no key" are, which gives 2.
    const Case cases[] = {
        {"version first, keys with spaces, values with colons",
         "GUANO|Version: 1.0\nMake: Wildlife Acoustics\nTimestamp: 2021-07-14T22:31:05-04:00\n",
         fields({{"GUANO|Version", "1.0"},
                 {"Make", "Wildlife Acoustics"},
                 {"Timestamp", "2021-07-14T22:31:05-04:00"}})},
        {"CRLF line ends and blank lines", "GUANO|Version: 1.0\r\n\r\nModel: SM4BAT-FS\r\nTE: 10\r\n",
         fields({{"GUANO|Version", "1.0"}, {"Model", "SM4BAT-FS"}, {"TE", "10"}})},
        {"a multi-line note is escaped on one line",
         "Note: first line\\nsecond line\nOriginal Filename: C:\\new\\rec.wav\n",
         fields({{"Note", "first line\nsecond line"}, {"Original Filename", "C:\\new\\rec.wav"}})},
        {"unknown namespaces are kept as written", "PET|Trigger Level: 18 dB\nWA|Kaleidoscope|Version: 5.4\n",
         fields({{"PET|Trigger Level", "18 dB"}, {"WA|Kaleidoscope|Version", "5.4"}})},
        {"damaged UTF-8 becomes U+FFFD, the rest stays", QByteArray("Note: caf\xC3\xA9 \xFF\xFE end\n"),
         fields({{"Note", "café \uFFFD\uFFFD end"}})},
        {"NUL padding of a fixed-size chunk and a byte order mark",
         QByteArray("\xEF\xBB\xBFMake: Pettersson\n") + QByteArray(37, '\0'),
         fields({{"Make", "Pettersson"}})},
        {"values and keys are trimmed; an empty value is a value", "  Serial :  ABC123  \nNote:\n",
         fields({{"Serial", "ABC123"}, {"Note", ""}})},
        {"lines that are not fields are counted and skipped", "just text\n: no key\nMake: X\n",
         fields({{"Make", "X"}}), 2},
    };
    for (const Case& c : cases) {
        const Guano guano = parseGuano(c.bytes);
        EXPECT_EQ(guano.fields, c.expected) << c.name;
        EXPECT_EQ(guano.ignoredLines, c.ignoredLines) << c.name;
        EXPECT_FALSE(guano.notText || guano.fieldsTruncated || guano.valuesTruncated) << c.name;
    }
    // A repeated key: the last one is the value.
    EXPECT_EQ(parseGuano("TE: 1\nTE: 10\n").value(u"TE"), QStringLiteral("10"));
    // An absent key gives nullopt, unlike a key with nothing after its colon, whose value is the
    // empty string.
    EXPECT_EQ(parseGuano("TE: 1\n").value(u"Make"), std::nullopt);
}

TEST(Guano, HostileBlocksStaySmallOrAreRefused) {
    // Binary data, even with text around it, is not GUANO.
    const Guano binary = parseGuano(QByteArray("Make: X\n\x01\x02\x03garbage", 18));
    EXPECT_TRUE(binary.notText);
    // The readable Make line ahead of the control bytes is given up too: a block is taken as text
    // as a whole or not at all.
    EXPECT_TRUE(binary.fields.isEmpty());

    // A megabyte without a line break: one field, cut.
    const Guano oneLine = parseGuano("Note: " + QByteArray(1024 * 1024, 'a'));
    ASSERT_EQ(oneLine.fields.size(), 1);
    // The one character above the limit is the ellipsis that marks the cut.
    EXPECT_EQ(oneLine.fields[0].value.size(), kMaxGuanoValueChars + 1);
    EXPECT_TRUE(oneLine.fields[0].value.endsWith(QChar(0x2026)));
    EXPECT_TRUE(oneLine.valuesTruncated);

    // Without a colon anywhere, nothing is a field.
    const Guano noColon = parseGuano(QByteArray(1024 * 1024, 'x'));
    EXPECT_TRUE(noColon.fields.isEmpty());
    EXPECT_EQ(noColon.ignoredLines, 1);

    QByteArray many;
    // Every key is different, so repeated keys cannot be the reason for a lower count.
    for (int i = 0; i < kMaxGuanoFields + 10; ++i) {
        many += "K" + QByteArray::number(i) + ": v\n";
    }
    const Guano lots = parseGuano(many);
    EXPECT_EQ(lots.fields.size(), kMaxGuanoFields);
    EXPECT_TRUE(lots.fieldsTruncated);
}

TEST(Guano, RewritesOnlyTheValuesAsked) {
    const QList<GuanoField> update = fields({{"Length", "2.5"}, {"Samplerate", "192000"}});
    struct Case {
        const char* name;
        QByteArray before;
        std::optional<QByteArray> after;
    };
    // A replaced line gets one space after its colon whatever it had before, while other lines
    // keep even trailing blanks. Blocks with NULs need an explicit size, as a plain literal would
    // end at the first one: "Length: 9" and its line break are 10 bytes, with 3 of padding 13; the
    // longer value makes it 15.
    const Case cases[] = {
        {"values replaced in place, other lines byte for byte",
         "GUANO|Version: 1.0\nLength:   12.000\nMake: X \nSamplerate:384000\n",
         "GUANO|Version: 1.0\nLength: 2.5\nMake: X \nSamplerate: 192000\n"},
        {"CRLF lines keep their CR", "Length: 1\r\nNote: a\r\n", "Length: 2.5\r\nNote: a\r\n"},
        {"an absent key is not added", "Make: X\n", "Make: X\n"},
        {"padding stays after the text", QByteArray("Length: 9\n\0\0\0", 13),
         QByteArray("Length: 2.5\n\0\0\0", 15)},
        {"a last line without a line break", "Make: X\nLength: 9", "Make: X\nLength: 2.5"},
        {"binary data is never rewritten", QByteArray("Length: 9\n\x01", 11), std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(guanoWithValues(c.before, update), c.after) << c.name;
    }
}

TEST(Guano, WellKnownFieldsAreTypedOthersStayText) {
    const Guano guano = parseGuano("GUANO|Version: 1.0\n"
                                   "Samplerate: 384000\n"
                                   "TE: ten\n"
                                   "Length: 3.25\n"
                                   "Loc Position: 52.0907 5.1214\n"
                                   "Loc Elevation: -2\n"
                                   "Tags: feeding buzz, social , \n"
                                   "PET|Gain: 12\n"
                                   "Temperature Ext: warm\n");
    const Json json = guanoToJson(guano);
    // Compared as text, so key order and number form count: Samplerate is an integer, but an
    // elevation of -2 becomes -2.0. A known key whose value does not parse (TE) stays a string,
    // and so does a number under an unknown key (PET|Gain). Tags are split at commas and trimmed,
    // and the empty last one is dropped.
    EXPECT_EQ(json.dump(), R"({"GUANO|Version":"1.0","Samplerate":384000,"TE":"ten","Length":3.25,)"
                           R"("Loc Position":[52.0907,5.1214],"Loc Elevation":-2.0,)"
                           R"("Tags":["feeding buzz","social"],"PET|Gain":"12","Temperature Ext":"warm"})");
    // Some recorders put a comma between latitude and longitude.
    EXPECT_EQ(guanoNumbers({QStringLiteral("Loc Position"), QStringLiteral("-33.9,18.4")}),
              (QList<double>{-33.9, 18.4}));
    // A position needs both of its numbers; one alone gives nothing, not a shorter list.
    EXPECT_EQ(guanoNumbers({QStringLiteral("Loc Position"), QStringLiteral("52.1")}), std::nullopt);
    EXPECT_EQ(guanoNumbers({QStringLiteral("Make"), QStringLiteral("12")}), std::nullopt);
}

TEST(Guano, TheTimeExpansionFactorMustBeAUsableNumber) {
    // 1e9 parses as a number but is out of range, and nan needs care because a comparison such as
    // factor <= 0 is false for it. A refused value gives the same nullopt as a missing TE.
    const struct {
        const char* block;
        std::optional<double> factor;
    } cases[] = {
        {"TE: 10\n", 10.0},          {"TE: 1\n", 1.0},
        {"TE: 8.5\n", 8.5},          {"TE: 0\n", std::nullopt},
        {"TE: -10\n", std::nullopt}, {"TE: x\n", std::nullopt},
        {"TE: 1e9\n", std::nullopt}, {"TE: nan\n", std::nullopt},
        {"Make: X\n", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(guanoTimeExpansion(parseGuano(c.block)), c.factor) << c.block;
    }
}

TEST(GuanoField, IsSetWhereItStandsAddedAtTheEndOrGivenAMinimalBlock) {
    const QString key = QString::fromUtf16(kGuanoSpeciesManualId);
    // A block of padding alone is treated like no block and starts with a version line. An added
    // field needs a line of its own, so the line end missing after Acme is supplied. The 32 bytes
    // of that block are 29 of text, the two NULs written out and the literal's own terminator. A
    // line break inside the label would split the field in two, hence the space.
    const struct {
        const char* what;
        std::optional<QByteArray> block;
        QString value;
        std::optional<QByteArray> expected;
    } cases[] = {
        {"no block", std::nullopt, u"Myotis"_qs, "GUANO|Version: 1.0\nSpecies Manual ID: Myotis\n"},
        {"an empty, padded block", QByteArray(4, '\0'), u"Myotis"_qs,
         "GUANO|Version: 1.0\nSpecies Manual ID: Myotis\n"},
        {"the field rewritten in place, the others kept byte for byte",
         "GUANO|Version: 1.0\r\nSpecies Manual ID: Pip\r\nMake: Acme\r\n", u"Myotis"_qs,
         "GUANO|Version: 1.0\r\nSpecies Manual ID: Myotis\r\nMake: Acme\r\n"},
        {"the field added after a last line without its line end, padding dropped",
         QByteArray("GUANO|Version: 1.0\nMake: Acme\0\0", 32), u"Nyctalus noctula"_qs,
         "GUANO|Version: 1.0\nMake: Acme\nSpecies Manual ID: Nyctalus noctula\n"},
        {"line breaks in the label become spaces", "GUANO|Version: 1.0\n", u"a\nb"_qs,
         "GUANO|Version: 1.0\nSpecies Manual ID: a b\n"},
        {"a block that is not text", QByteArray("\x01\x02binary", 8), u"Myotis"_qs, std::nullopt},
    };
    for (const auto& c : cases) {
        // The view borrows the bytes of the table entry, which outlives the call.
        const std::optional<QByteArrayView> block =
            c.block ? std::optional<QByteArrayView>(*c.block) : std::nullopt;
        EXPECT_EQ(guanoWithField(block, key, c.value), c.expected) << c.what;
    }
}

} // namespace
} // namespace kolibra
