#pragma once

#include "host/DialogProvider.h"

namespace kolibra {

/**
 * The file dialogs as the desktop's own save dialogs behave: a save dialog proposed a bare file name
 * starts in the last folder the user chose a file or a folder in (or `fallbackFolder` before any
 * choice), never in the program's working folder, where Enter would write unnoticed. A proposed name
 * with a folder keeps it.
 */
class FolderMemoryDialogs : public DialogProvider {
public:
    /** Before any choice, save dialogs start in `fallbackFolder`: the user's home unless told. */
    explicit FolderMemoryDialogs(DialogProvider& dialogs, QString fallbackFolder = homeFolder());

    static QString homeFolder();

    std::optional<QString> openFile(const FileFilter& filter) override;
    std::optional<QString> chooseDirectory() override;
    std::optional<QString> saveFile(const FileFilter& filter, const QString& proposedName) override;

    /** Where a save dialog proposed a bare name starts now. */
    QString startFolder() const;

private:
    void rememberFolderOf(const std::optional<QString>& file);

    DialogProvider& m_dialogs;
    QString m_fallbackFolder;
    QString m_lastFolder;
};

} // namespace kolibra
