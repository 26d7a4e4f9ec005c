#pragma once

class QHBoxLayout;
class QPushButton;

namespace kolibra {

class Translator;

/** The footer of a dialog that edits drafts: Cancel, "Apply to session" and "Save as default". */
struct DraftButtons {
    QPushButton* cancel;
    QPushButton* apply;
    QPushButton* save;
};

/** Adds the three buttons at the right of `footer`, named for the style sheet, the last one primary. */
DraftButtons addDraftButtons(QHBoxLayout& footer, const Translator& translator);

} // namespace kolibra
