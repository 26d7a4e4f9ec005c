#include "host/PathRules.h"

#include "host/DirectoryListing.h"
#include "host/UnicodeText.h"

#include <gtest/gtest.h>

namespace kolibra {
namespace {

std::optional<QString> optional(const char16_t* text) {
    return text ? std::optional<QString>(QString::fromUtf16(text)) : std::nullopt;
}

TEST(PathRules, ComponentsExtensionsAndStems) {
    struct Case {
        const char16_t* path;
        const char16_t* name;
        const char16_t* parent; // nullptr: none
        const char16_t* extension;
        const char16_t* stem;
    };
    const Case cases[] = {
        {u"/data/rec.wav", u"rec.wav", u"/data", u"wav", u"rec"},
        {u"rec.WAV", u"rec.WAV", u"", u"WAV", u"rec"},
        {u"/rec.wav", u"rec.wav", u"/", u"wav", u"rec"},
        {u"/data/sub/", u"sub", u"/data", nullptr, u"sub"},
        {u"/data/.wav", u".wav", u"/data", nullptr, u".wav"},
        {u"/data/..wav", u"..wav", u"/data", u"wav", u"."},
        {u"/data/rec.", u"rec.", u"/data", u"", u"rec"},
        {u"/data/a.b.wave", u"a.b.wave", u"/data", u"wave", u"a.b"},
        {u"/", u"/", nullptr, nullptr, u"/"},
        {u"", u"", nullptr, nullptr, u""},
    };
    for (const Case& c : cases) {
        const QString path = QString::fromUtf16(c.path);
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(path::lastComponent(path), QString::fromUtf16(c.name));
        EXPECT_EQ(path::parent(path), optional(c.parent));
        EXPECT_EQ(path::extension(path), optional(c.extension));
        EXPECT_EQ(path::stem(path), QString::fromUtf16(c.stem));
    }
}

TEST(PathRules, JoinKeepsSubFoldersAndAbsoluteNames) {
    EXPECT_EQ(path::join(u"/data"_qs, u"sub/rec"_qs), u"/data/sub/rec"_qs);
    EXPECT_EQ(path::join(u"/data/"_qs, u"rec.wav"_qs), u"/data/rec.wav"_qs);
    EXPECT_EQ(path::join(u"/data"_qs, u"/elsewhere/rec.wav"_qs), u"/elsewhere/rec.wav"_qs);
    EXPECT_EQ(path::join(QString(), u"rec.wav"_qs), u"rec.wav"_qs);
}

TEST(PathRules, AsciiCaseFoldingLeavesOtherLettersAlone) {
    EXPECT_TRUE(path::equalsIgnoringAsciiCase(u"REC01"_qs, u"rec01"_qs));
    EXPECT_FALSE(path::equalsIgnoringAsciiCase(u"ÉTÉ"_qs, u"été"_qs));
    EXPECT_FALSE(path::equalsIgnoringAsciiCase(u"rec1"_qs, u"rec01"_qs));
}

TEST(UnicodeText, FullLowerCaseMapping) {
    struct Case {
        const char16_t* text;
        const char16_t* lower;
    };
    const Case cases[] = {
        {u"ΟΔΟΣ", u"οδος"},               // final sigma
        {u"ΟΔΟΣ.WAV", u"οδοσ.wav"},       // not final: "." is case-ignorable and a letter follows it
        {u"ΣΟΦΙΑ", u"σοφια"},             // an initial sigma is not
        {u"ΟΔΟΣ ΣΟΦΙΑΣ", u"οδος σοφιας"}, // one final sigma per word
        {u"İSTANBUL", u"i̇stanbul"},       // full mapping: dotted capital I becomes i + combining dot
        {u"ISPARTA", u"isparta"},         // language-neutral: no Turkish dotless i
        {u"ŞIRNAK", u"şirnak"},
        {u"ÉTÉ", u"été"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(unicode::toLowerFull(QString::fromUtf16(c.text)), QString::fromUtf16(c.lower))
            << QString::fromUtf16(c.text).toStdString();
    }
    // The final sigma really is U+03C2, not U+03C3.
    EXPECT_EQ(unicode::toLowerFull(u"ΟΔΟΣ"_qs).back(), QChar(0x03C2));
}

TEST(UnicodeText, TrimsWhiteSpacePropertyOnly) {
    const QString white = QString::fromUtf16(
        u"\t\n\u000B\u000C\r \u0085\u00A0\u1680\u2000\u200A\u2028\u2029\u202F\u205F\u3000");
    EXPECT_EQ(unicode::trimWhiteSpace(white + u"rec 1.wav"_qs + white), u"rec 1.wav"_qs);
    EXPECT_TRUE(unicode::isBlank(white));
    // Not White_Space: zero-width space and the byte-order mark stay.
    EXPECT_EQ(unicode::trimWhiteSpace(QString::fromUtf16(u"\u200Brec\uFEFF")),
              QString::fromUtf16(u"\u200Brec\uFEFF"));
    EXPECT_FALSE(unicode::isBlank(QString::fromUtf16(u"\u200B")));
}

TEST(UnicodeText, SortKeysCompareLowerCasedUtf8Bytes) {
    // "z" (0x7A) sorts before "é" (0xC3 0xA9) by UTF-8 bytes; a prefix sorts first.
    EXPECT_LT(nameSortKey(u"Z.wav"_qs), nameSortKey(u"é.wav"_qs));
    EXPECT_LT(nameSortKey(u"rec"_qs), nameSortKey(u"REC1"_qs));
    // U+FF41 (fullwidth a, 3 UTF-8 bytes) sorts before U+1F600 (4 bytes, a surrogate pair in UTF-16).
    EXPECT_LT(nameSortKey(QString::fromUtf16(u"\uFF41")), nameSortKey(QString::fromUtf16(u"\U0001F600")));
}

} // namespace
} // namespace kolibra
