#pragma once

#include "shell/Language.h"
#include "shell/ui/OverlayDialog.h"

namespace kolibra {

/** The keyboard shortcut list of the About menu, in three sections; closed by "×" or a press outside. */
class ShortcutListDialog : public OverlayDialog {
    Q_OBJECT

public:
    ShortcutListDialog(QWidget* window, Language language, bool dark);
};

} // namespace kolibra
