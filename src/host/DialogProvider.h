#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace kolibra {

/** The text with which a save dialog closed without a choice fails: a signal, never shown. */
inline constexpr QLatin1StringView kDialogCancelled{"dialog-cancelled"};

/** A named filter of a file dialog, such as "Wave audio" with the extension wav. */
struct FileFilter {
    QString name;
    QStringList extensions;

    bool operator==(const FileFilter&) const = default;
};

/**
 * The operating system's standard file dialogs, as the host commands need them. Each call blocks until
 * the dialog closes and answers the chosen path, or nullopt when it was closed without a choice.
 * Called on the thread that owns the windows.
 */
class DialogProvider {
public:
    virtual ~DialogProvider() = default;

    virtual std::optional<QString> openFile(const FileFilter& filter) = 0;
    virtual std::optional<QString> chooseDirectory() = 0;
    virtual std::optional<QString> saveFile(const FileFilter& filter, const QString& proposedName) = 0;
};

} // namespace kolibra
