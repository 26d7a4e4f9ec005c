/*
 * Turns the text of the release notes into a column of widgets in the dialog's body.
 * readReleaseNotes() splits the text into blocks, and the constructor adds one widget for each, in
 * their order: a rich text label for headings, paragraphs and lists, or a line for a paragraph
 * that is a separator. The content is built once and does not change afterwards.
 */
#include "shell/ui/ReleaseNotesDialog.h"

#include "shell/ReleaseNotes.h"
#include "shell/Translator.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace kolibra {
namespace {

constexpr int kPanelWidth = 620;

// Each span is escaped before it is wrapped, because the labels read their text as HTML: "a<b"
// becomes "a&lt;b" and shows as written instead of opening a tag.
QString lineHtml(const NotesLine& line) {
    QString html;
    for (const NotesSpan& span : line) {
        html += span.code ? QStringLiteral("<code>%1</code>").arg(span.text.toHtmlEscaped())
                          : span.text.toHtmlEscaped();
    }
    return html;
}

QString plainText(const NotesLine& line) {
    QString text;
    for (const NotesSpan& span : line) {
        text += span.text;
    }
    return text;
}

// Expects HTML, so plain text must be escaped by the caller. The label has no parent until it is
// added to the body's layout.
QLabel* textLabel(const QString& html, const char* name) {
    auto* label = new QLabel(html);
    label->setObjectName(QLatin1StringView(name));
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// The notes separate versions by a line of underscores: shown as the rule it stands for.
bool isRule(const NotesBlock& block) {
    // Code spans count like ordinary text here. "___" is a rule, "__" is too short and stays a
    // paragraph, and an empty paragraph fails on its length.
    const QString text = plainText(block.text);
    return block.kind == NotesBlock::Kind::Paragraph && text.size() >= 3 &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c == u'_'; });
}

} // namespace

ReleaseNotesDialog::ReleaseNotesDialog(const QString& notes, const Translator& translator, QWidget* window)
    : OverlayDialog(window, kPanelWidth) {
    setObjectName(QStringLiteral("releaseNotesDialog"));
    setTitles(QStringLiteral("Kolibra"), translator.t(u"modal.patchNotes.title"),
              translator.t(u"common.close"));
    setFooterShown(false);
    const std::vector<NotesBlock> blocks = readReleaseNotes(notes);
    if (blocks.empty()) {
        body()->addWidget(textLabel(translator.t(u"modal.patchNotes.empty").toHtmlEscaped(), "hint"));
    }
    for (const NotesBlock& block : blocks) {
        switch (block.kind) {
        case NotesBlock::Kind::Heading:
            body()->addWidget(textLabel(lineHtml(block.text), "notesHeading"));
            break;
        case NotesBlock::Kind::SubHeading:
            body()->addWidget(textLabel(lineHtml(block.text), "sectionTitle"));
            break;
        case NotesBlock::Kind::Paragraph:
            if (isRule(block)) {
                auto* rule = new QFrame;
                rule->setFrameShape(QFrame::HLine);
                rule->setObjectName(QStringLiteral("rule"));
                body()->addWidget(rule);
            } else {
                body()->addWidget(textLabel(lineHtml(block.text), "paragraph"));
            }
            break;
        case NotesBlock::Kind::List: {
            // The whole list goes into one label, so a mouse selection can run across its items.
            QString html = QStringLiteral("<ul style='margin-left: -20px;'>");
            for (const NotesLine& item : block.items) {
                html += QStringLiteral("<li>%1</li>").arg(lineHtml(item));
            }
            body()->addWidget(textLabel(html + QStringLiteral("</ul>"), "list"));
            break;
        }
        }
    }
    // Takes up the spare height, so that short notes stay at the top.
    body()->addStretch(1);
}

} // namespace kolibra
