/*
 * Wraps another dialog provider and remembers the folder of the latest choice. Each dialog call is
 * passed on, and a successful one updates m_lastFolder, which later save dialogs use through
 * startFolder(). A cancelled dialog leaves the memory as it was.
 */
#include "host/FolderMemoryDialogs.h"

#include "host/PathRules.h"

#include <QDir>

namespace kolibra {

FolderMemoryDialogs::FolderMemoryDialogs(DialogProvider& dialogs, QString fallbackFolder)
    : m_dialogs(dialogs), m_fallbackFolder(std::move(fallbackFolder)) {}

QString FolderMemoryDialogs::homeFolder() {
    return QDir::homePath();
}

std::optional<QString> FolderMemoryDialogs::openFile(const FileFilter& filter) {
    std::optional<QString> chosen = m_dialogs.openFile(filter);
    rememberFolderOf(chosen);
    return chosen;
}

std::optional<QString> FolderMemoryDialogs::chooseDirectory() {
    std::optional<QString> chosen = m_dialogs.chooseDirectory();
    if (chosen && !chosen->isEmpty()) {
        m_lastFolder = *chosen;
    }
    return chosen;
}

std::optional<QString> FolderMemoryDialogs::saveFile(const FileFilter& filter, const QString& proposedName) {
    // No parent and an empty parent both count as a bare name.
    const bool bareName = path::parent(proposedName).value_or(QString()).isEmpty();
    const QString folder = startFolder();
    // With /music remembered, "take.wav" is proposed as /music/take.wav; if no folder is known,
    // the name goes through unchanged.
    const QString proposed = bareName && !folder.isEmpty() ? path::join(folder, proposedName) : proposedName;
    std::optional<QString> chosen = m_dialogs.saveFile(filter, proposed);
    rememberFolderOf(chosen);
    return chosen;
}

QString FolderMemoryDialogs::startFolder() const {
    return m_lastFolder.isEmpty() ? m_fallbackFolder : m_lastFolder;
}

void FolderMemoryDialogs::rememberFolderOf(const std::optional<QString>& file) {
    if (!file) {
        return;
    }
    // A choice without a usable folder must not erase the remembered one.
    if (const std::optional<QString> folder = path::parent(*file); folder && !folder->isEmpty()) {
        m_lastFolder = *folder;
    }
}

} // namespace kolibra
