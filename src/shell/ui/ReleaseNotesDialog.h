#pragma once

#include "shell/ui/OverlayDialog.h"

namespace kolibra {

class Translator;

/** The release notes shipped with the program, read by the notes reader and shown block by block. */
class ReleaseNotesDialog : public OverlayDialog {
    Q_OBJECT

public:
    ReleaseNotesDialog(const QString& notes, const Translator& translator, QWidget* window);
};

} // namespace kolibra
