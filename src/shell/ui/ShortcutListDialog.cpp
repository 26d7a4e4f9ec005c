/*
 * Fills the shortcut panel in a single pass of the constructor: each section becomes a title and a
 * two-column grid, stacked in body(). The texts are looked up once, in the language passed in, and
 * are not updated later.
 */
#include "shell/ui/ShortcutListDialog.h"

#include "shell/ShortcutList.h"
#include "shell/Translator.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kolibra {

ShortcutListDialog::ShortcutListDialog(QWidget* window, Language language, bool dark)
    : OverlayPanel(window, translate(language, u"modal.shortcuts.eyebrow"),
                   translate(language, u"modal.shortcuts.title"), translate(language, u"common.close"),
                   {dark, Backdrop::Closes, 620}) {
    setObjectName(QStringLiteral("shortcutList"));
    for (const ShortcutSection& section : shortcutListSections(language)) {
        auto* title = new QLabel(section.title);
        title->setObjectName(QStringLiteral("sectionTitle"));
        body()->addWidget(title);
        auto* grid = new QGridLayout;
        grid->setHorizontalSpacing(18);
        grid->setVerticalSpacing(4);
        int row = 0;
        for (const ShortcutLine& line : section.lines) {
            auto* keys = new QLabel(line.keys);
            keys->setObjectName(QStringLiteral("shortcutKeys"));
            grid->addWidget(keys, row, 0);
            grid->addWidget(new QLabel(line.action), row, 1);
            ++row;
        }
        // Spare width goes to the action column, so the keys stay narrow. Each section has its own
        // grid, so key columns may differ in width.
        grid->setColumnStretch(1, 1);
        body()->addLayout(grid);
        body()->addSpacing(10);
    }
    // Shown only once filled, then lifted above its sibling widgets.
    show();
    raise();
}

} // namespace kolibra
