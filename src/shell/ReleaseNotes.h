#pragma once

#include <QString>
#include <QStringView>
#include <vector>

namespace kolibra {

/** A run of text inside a paragraph or list item; `code` runs were written between backquotes. */
struct NotesSpan {
    QString text;
    bool code = false;

    bool operator==(const NotesSpan&) const = default;
};

using NotesLine = std::vector<NotesSpan>;

/** One block of the release notes, in reading order. */
struct NotesBlock {
    enum class Kind { Heading, SubHeading, Paragraph, List };

    Kind kind = Kind::Paragraph;
    /** The text of a heading, sub-heading or paragraph (headings hold one plain span). */
    NotesLine text;
    /** The items of a list. */
    std::vector<NotesLine> items;

    bool operator==(const NotesBlock&) const = default;
};

/**
 * Reads the small markup of the release notes: "# " heading, "## " sub-heading, "* " or "- " list
 * item, anything else a paragraph; lines are trimmed, CR LF counts as one line end, an empty line ends
 * a list, and text between backquotes in items and paragraphs is code.
 */
std::vector<NotesBlock> readReleaseNotes(QStringView text);

/** Splits a line into plain and code runs; an unpaired backquote stays as written. */
NotesLine readInlineCode(QStringView line);

/** The release notes shipped inside the program (English, newest version first). */
QString embeddedReleaseNotes();

} // namespace kolibra
