#pragma once

#include "host/DialogProvider.h"

#include <QList>

namespace kolibra {

/**
 * Dialogs answered from a script instead of a user: each dialog takes the next answer (a path, or
 * nullopt for a cancel); an empty script cancels. Every request is recorded, so callers can check the
 * filter and the proposed name. Used by tests and by kolibra-cli.
 */
class ScriptedDialogProvider : public DialogProvider {
public:
    enum class Kind { OpenFile, ChooseDirectory, SaveFile };

    struct Request {
        Kind kind;
        FileFilter filter;
        QString proposedName;
    };

    void addAnswer(std::optional<QString> answer);
    const QList<Request>& requests() const { return m_requests; }

    std::optional<QString> openFile(const FileFilter& filter) override;
    std::optional<QString> chooseDirectory() override;
    std::optional<QString> saveFile(const FileFilter& filter, const QString& proposedName) override;

private:
    std::optional<QString> answer(Request request);

    QList<std::optional<QString>> m_answers;
    QList<Request> m_requests;
};

} // namespace kolibra
