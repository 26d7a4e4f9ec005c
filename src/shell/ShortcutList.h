#pragma once

#include "shell/Language.h"

#include <QString>
#include <vector>

namespace kolibra {

/** One line of the shortcut list: the keys as shown, and what they do. */
struct ShortcutLine {
    QString keys;
    QString action;
};

struct ShortcutSection {
    QString title;
    std::vector<ShortcutLine> lines;
};

/** The shortcut list of the About menu in `language`, keys joined by " + " with localised key names. */
std::vector<ShortcutSection> shortcutListSections(Language language);

} // namespace kolibra
