#pragma once

#include "host/DialogProvider.h"

namespace kolibra {

/** The file dialogs of Qt (native where the desktop offers them), without title, folder or owner. */
class QtDialogProvider : public DialogProvider {
public:
    std::optional<QString> openFile(const FileFilter& filter) override;
    std::optional<QString> chooseDirectory() override;
    std::optional<QString> saveFile(const FileFilter& filter, const QString& proposedName) override;

    /** The filter as a Qt name filter, such as "Table CSV (*.csv *.txt)". */
    static QString nameFilter(const FileFilter& filter);
};

} // namespace kolibra
