/*
 * Plays back queued dialog answers: the three overrides pack their arguments into a Request and
 * hand it to answer(), which logs it and takes the oldest answer left, whatever kind of dialog
 * asks.
 */
#include "host/ScriptedDialogProvider.h"

namespace kolibra {

void ScriptedDialogProvider::addAnswer(std::optional<QString> answer) {
    m_answers.append(std::move(answer));
}

std::optional<QString> ScriptedDialogProvider::openFile(const FileFilter& filter) {
    return answer({Kind::OpenFile, filter, {}});
}

std::optional<QString> ScriptedDialogProvider::chooseDirectory() {
    return answer({Kind::ChooseDirectory, {}, {}});
}

std::optional<QString> ScriptedDialogProvider::saveFile(const FileFilter& filter,
                                                        const QString& proposedName) {
    return answer({Kind::SaveFile, filter, proposedName});
}

std::optional<QString> ScriptedDialogProvider::answer(Request request) {
    // Recorded before the script is looked at, so a request that finds it empty is logged too.
    m_requests.append(std::move(request));
    return m_answers.isEmpty() ? std::nullopt : m_answers.takeFirst();
}

} // namespace kolibra
