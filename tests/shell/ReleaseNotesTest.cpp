/*
 * Feeds short texts to readReleaseNotes and compares the blocks it returns with blocks put
 * together by the small builder functions, so one == covers kind, spans and items at once. A table
 * holds the line rules, and separate tests cover line ends and the pairing of backquotes in
 * readInlineCode. The last test reads the notes embedded in the program, so it depends on their
 * present text and has to change with them.
 */
#include "shell/ReleaseNotes.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace kolibra {
namespace {

using Kind = NotesBlock::Kind;

// A heading is one span whose code flag is false, even when the text holds backquotes, and its
// item list stays empty.
NotesBlock heading(const char* text) {
    return {Kind::Heading, {{QString::fromUtf8(text), false}}, {}};
}
NotesBlock subHeading(const char* text) {
    return {Kind::SubHeading, {{QString::fromUtf8(text), false}}, {}};
}
NotesBlock paragraph(NotesLine spans) {
    return {Kind::Paragraph, std::move(spans), {}};
}
// A list leaves its own text empty; each item is a line of spans, so one item can mix plain text
// and code.
NotesBlock list(std::vector<NotesLine> items) {
    return {Kind::List, {}, std::move(items)};
}
NotesLine plain(const char* text) {
    return {{QString::fromUtf8(text), false}};
}

struct ReaderCase {
    const char* name;
    const char* text;
    std::vector<NotesBlock> expected;
};

TEST(ReleaseNotesReader, ReadsEachKindOfLine) {
    // Each row gives the input and the whole expected result. For "- one\n\n- two" the empty line
    // closes the first list, so two lists of one item come back instead of one list of two.
    const std::vector<ReaderCase> cases{
        {"nothing", "", {}},
        {"only blank lines", "\n  \r\n\t\n", {}},
        {"heading and sub-heading",
         "# Kolibra 1.3.0\n## New Features",
         {heading("Kolibra 1.3.0"), subHeading("New Features")}},
        {"lines are trimmed", "   #  Title  \n\t- item  \n", {heading("Title"), list({plain("item")})}},
        {"both item marks make one list",
         "* one\n- two\n* three",
         {list({plain("one"), plain("two"), plain("three")})}},
        {"an empty line ends the list", "- one\n\n- two", {list({plain("one")}), list({plain("two")})}},
        {"a paragraph between items keeps its place",
         "- one\ntext\n- two",
         {list({plain("one")}), paragraph(plain("text")), list({plain("two")})}},
        {"marks without their space are paragraphs",
         "#Title\n##Sub\n-item\n*item\n### deeper",
         {paragraph(plain("#Title")), paragraph(plain("##Sub")), paragraph(plain("-item")),
          paragraph(plain("*item")), paragraph(plain("### deeper"))}},
        {"a lone mark is a paragraph", "-\n*", {paragraph(plain("-")), paragraph(plain("*"))}},
        {"underscores separating versions",
         "# 1.1\n____\n# 1.0",
         {heading("1.1"), paragraph(plain("____")), heading("1.0")}},
        {"code in items and paragraphs",
         "- run `kolibra-cli info` now\nuse `x`",
         {list({{{"run ", false}, {"kolibra-cli info", true}, {" now", false}}}),
          paragraph({{"use ", false}, {"x", true}})}},
        {"headings keep backquotes as text", "## The `x` option", {subHeading("The `x` option")}},
    };
    for (const ReaderCase& c : cases) {
        EXPECT_EQ(readReleaseNotes(QString::fromUtf8(c.text)), c.expected) << c.name;
    }
}

TEST(ReleaseNotesReader, CarriageReturnAndLineFeedCountAsOneLineEnd) {
    const QString unix = QStringLiteral("# T\n- a\n- b\n\n- c\ntext\n");
    QString windows = unix;
    // Rewriting the line ends of the same text keeps both inputs equal in content, so a difference
    // in the results can only come from how line ends are read.
    windows.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    EXPECT_EQ(readReleaseNotes(windows), readReleaseNotes(unix));
    // CR LF is one line end, so "- a" and "- b" stay in one list: no empty line between them.
    ASSERT_EQ(readReleaseNotes(windows).size(), 4u);
    // The four blocks are the heading, the list of a and b, the list of c and the paragraph, so
    // index 1 is the first list.
    EXPECT_EQ(readReleaseNotes(windows)[1].items.size(), 2u);
    // A lone carriage return ends a line too.
    EXPECT_EQ(readReleaseNotes(u"# T\r- a"), (std::vector<NotesBlock>{heading("T"), list({plain("a")})}));
}

TEST(ReleaseNotesReader, BackquotesPairFromTheLeft) {
    // The third backquote has no partner, so it stays in the text as " c `d" and opens no code
    // span.
    EXPECT_EQ(readInlineCode(u"a `b` c `d"), (NotesLine{{"a ", false}, {"b", true}, {" c `d", false}}));
    EXPECT_EQ(readInlineCode(u"``"), NotesLine{});
    // An empty pair adds no span, and the text on both sides of it joins into one span, "xy".
    EXPECT_EQ(readInlineCode(u"x``y"), (NotesLine{{"xy", false}}));
    EXPECT_EQ(readInlineCode(u"`a``b`"), (NotesLine{{"a", true}, {"b", true}}));
}

TEST(ReleaseNotesReader, EmbeddedNotesStartWithTheNewestVersion) {
    const std::vector<NotesBlock> blocks = readReleaseNotes(embeddedReleaseNotes());
    // Stops the test here on an empty result, because front() on an empty vector is undefined.
    ASSERT_FALSE(blocks.empty());
    EXPECT_EQ(blocks.front().kind, Kind::Heading);
    EXPECT_TRUE(blocks.front().text.front().text.startsWith(u"Kolibra 1.3.0"));
    QStringList subHeadings;
    for (const NotesBlock& block : blocks) {
        if (block.kind == Kind::SubHeading) {
            subHeadings << block.text.front().text;
        }
    }
    // Sub-headings are gathered from all blocks, not just those under the first heading, so a
    // second version with its own sections would lengthen this list.
    EXPECT_EQ(subHeadings, (QStringList{"New Features", "Improvements", "Bug Fixes"}));
}

} // namespace
} // namespace kolibra
