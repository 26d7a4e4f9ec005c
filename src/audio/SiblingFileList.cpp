/*
 * Keeps the list of files beside the active one. setActivePath() asks the host only when the path
 * is new and not yet listed, and setFiles() announces real changes only. Answers arrive later, so
 * each request carries a ticket that must still match m_ticket.
 */
#include "audio/SiblingFileList.h"

#include "audio/FutureSupport.h"
#include "audio/HostFailure.h"

#include <QLoggingCategory>

namespace kolibra {

namespace {
Q_LOGGING_CATEGORY(lcSiblings, "kolibra.audio.siblings")
} // namespace

SiblingFileList::SiblingFileList(AudioFileAccess& files, QObject* parent)
    : FileListSource(parent), m_access(files) {}

void SiblingFileList::setFiles(QList<FileEntry> files) {
    if (files != m_files) {
        m_files = std::move(files);
        emit filesChanged();
    }
}

void SiblingFileList::setActivePath(const QString& path) {
    if (path == m_activePath) {
        return;
    }
    m_activePath = path;
    // Raised before the early returns below, so that clearing the path or picking a listed file
    // also makes a pending answer stale. If request 1 is pending and the path is cleared, m_ticket
    // becomes 2 and answer 1 is dropped.
    const quint64 ticket = ++m_ticket;
    if (path.isEmpty()) {
        setFiles({});
        return;
    }
    if (indexOfPath(m_files, path) >= 0) {
        return;
    }
    const auto failed = [this, ticket, path](const QString& reason) {
        if (ticket == m_ticket) {
            qCWarning(lcSiblings) << "Unable to list sibling WAV files." << reason;
            setFiles({FileEntry::file(path)});
        }
    };
    whenSettled(
        m_access.listSiblingAudioFiles(path), this,
        [this, ticket, failed](const Result<QList<FileEntry>>& answer) {
            if (ticket != m_ticket) {
                return;
            }
            if (!answer.ok()) {
                failed(answer.error());
                return;
            }
            setFiles(answer.value());
        },
        [failed](std::exception_ptr error) {
            failed(failureText(error, QStringLiteral("unknown failure")));
        });
}

} // namespace kolibra
