/*
 * Runs Qt's static file dialogs without a parent window and passes each answer through chosen, so
 * a cancelled dialog comes back as nothing instead of an empty path.
 */
#include "host/ui/QtDialogProvider.h"

#include <QFileDialog>

namespace kolibra {
namespace {

// Qt answers a cancelled dialog with an empty string.
std::optional<QString> chosen(const QString& path) {
    return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
}

} // namespace

QString QtDialogProvider::nameFilter(const FileFilter& filter) {
    QStringList patterns;
    for (const QString& extension : filter.extensions) {
        // Extensions come without their dot: "wav" and "flac" under the name "Audio" give "Audio
        // (*.wav *.flac)".
        patterns.append(QStringLiteral("*.") + extension);
    }
    return QStringLiteral("%1 (%2)").arg(filter.name, patterns.join(u' '));
}

std::optional<QString> QtDialogProvider::openFile(const FileFilter& filter) {
    return chosen(QFileDialog::getOpenFileName(nullptr, QString(), QString(), nameFilter(filter)));
}

std::optional<QString> QtDialogProvider::chooseDirectory() {
    return chosen(QFileDialog::getExistingDirectory(nullptr, QString(), QString()));
}

std::optional<QString> QtDialogProvider::saveFile(const FileFilter& filter, const QString& proposedName) {
    // No default suffix: the host adds the extension itself and checks it.
    return chosen(QFileDialog::getSaveFileName(nullptr, QString(), proposedName, nameFilter(filter)));
}

} // namespace kolibra
