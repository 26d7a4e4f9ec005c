#include "shell/ReleaseNotes.h"

#include <QResource>

// Resources of a static library are only linked in when something names their initialiser.
static void initReleaseNotesResources() {
    Q_INIT_RESOURCE(ReleaseNotes);
}

namespace kolibra {

NotesLine readInlineCode(QStringView line) {
    NotesLine spans;
    const auto append = [&spans](QStringView text, bool code) {
        if (!text.isEmpty()) {
            spans.push_back({text.toString(), code});
        }
    };
    qsizetype from = 0;
    while (from < line.size()) {
        const qsizetype open = line.indexOf(u'`', from);
        const qsizetype close = open < 0 ? -1 : line.indexOf(u'`', open + 1);
        if (close < 0) {
            break;
        }
        append(line.sliced(from, open - from), false);
        append(line.sliced(open + 1, close - open - 1), true);
        from = close + 1;
    }
    append(line.sliced(from), false);
    // Plain runs next to each other (an empty code run between them) read as one.
    NotesLine merged;
    for (NotesSpan& span : spans) {
        if (!merged.empty() && !merged.back().code && !span.code) {
            merged.back().text += span.text;
        } else {
            merged.push_back(std::move(span));
        }
    }
    return merged;
}

std::vector<NotesBlock> readReleaseNotes(QStringView text) {
    std::vector<NotesBlock> blocks;
    bool listOpen = false;
    qsizetype from = 0;
    while (from <= text.size()) {
        qsizetype end = from;
        while (end < text.size() && text[end] != u'\r' && text[end] != u'\n') {
            ++end;
        }
        const QStringView line = text.sliced(from, end - from).trimmed();
        // CR LF is one line end; a lone CR or LF is one too.
        from = end + (end + 1 < text.size() && text[end] == u'\r' && text[end + 1] == u'\n' ? 2 : 1);

        if (line.isEmpty()) {
            listOpen = false;
            continue;
        }
        if (line.startsWith(u"* ") || line.startsWith(u"- ")) {
            if (!listOpen) {
                blocks.push_back({NotesBlock::Kind::List, {}, {}});
                listOpen = true;
            }
            blocks.back().items.push_back(readInlineCode(line.sliced(2).trimmed()));
            continue;
        }
        // Any other line closes the list, so that blocks stay in the order they were written.
        listOpen = false;
        if (line.startsWith(u"## ")) {
            blocks.push_back({NotesBlock::Kind::SubHeading, {{line.sliced(3).trimmed().toString()}}, {}});
        } else if (line.startsWith(u"# ")) {
            blocks.push_back({NotesBlock::Kind::Heading, {{line.sliced(2).trimmed().toString()}}, {}});
        } else {
            blocks.push_back({NotesBlock::Kind::Paragraph, readInlineCode(line), {}});
        }
    }
    return blocks;
}

QString embeddedReleaseNotes() {
    initReleaseNotesResources();
    const QResource resource(QStringLiteral(":/kolibra/notes/release-notes.md"));
    return resource.isValid() ? QString::fromUtf8(resource.uncompressedData()) : QString();
}

} // namespace kolibra
