#pragma once

#include "shell/Language.h"
#include "shell/ui/OverlayPanel.h"

namespace kolibra {

/** The keyboard shortcut list of the About menu, in three sections; closed by "×" or a press outside. */
class ShortcutListDialog : public OverlayPanel {
    Q_OBJECT

public:
    ShortcutListDialog(QWidget* window, Language language, bool dark);
};

} // namespace kolibra
