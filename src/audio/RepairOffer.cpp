/*
 * Turns a refused recording into a question and, on acceptance, into a written copy that is then
 * opened. The state runs from idle to asked to writing and back to idle; while writing, new offers
 * and answers are ignored. The notice about the copy waits until the loader reports it opened.
 */
#include "audio/RepairOffer.h"

#include "audio/AudioFileAccess.h"
#include "audio/FutureSupport.h"
#include "audio/HostFailure.h"
#include "audio/SequenceLoader.h"
#include "host/DialogProvider.h"

#include <QLoggingCategory>

namespace kolibra {

namespace {

Q_LOGGING_CATEGORY(lcRepair, "kolibra.audio.repair")

} // namespace

RepairOffer::RepairOffer(AudioFileAccess& files, SequenceLoader& loader, QObject* parent)
    : QObject(parent), m_files(files), m_loader(loader) {
    connect(&m_loader, &SequenceLoader::repairOffered, this, &RepairOffer::offer);
    connect(&m_loader, &SequenceLoader::opened, this, [this](const QString& path) {
        // The exchange clears the marker at the next opened file, whether or not that is the copy,
        // so opening the copy again later shows no notice.
        if (!m_openingCopy.isEmpty() && path == std::exchange(m_openingCopy, QString())) {
            emit noticeShown(QStringLiteral("status.repairedCopyOpened"), path);
        }
    });
}

void RepairOffer::setState(RepairOfferState next) {
    if (next != m_state) {
        m_state = std::move(next);
        emit stateChanged();
    }
}

void RepairOffer::offer(const QString& path) {
    if (!m_state.writing) {
        setState({path, false});
    }
}

void RepairOffer::decline() {
    if (!m_state.writing) {
        setState({});
    }
}

void RepairOffer::accept() {
    if (!m_state.path || m_state.writing) {
        return;
    }
    const QString path = *m_state.path;
    setState({path, true});
    whenSettled(
        m_files.repairWavFile(path, false), this,
        [this](const Result<RepairedCopy>& copy) {
            // The writing state ends before the copy is opened, since offer ignores the loader
            // while it lasts.
            setState({});
            if (!copy.ok()) {
                // A cancelled dialog is the user's own choice, so it passes without a notice.
                if (copy.error() != kDialogCancelled) {
                    qCWarning(lcRepair) << "Unable to write a repaired copy." << copy.error();
                    emit noticeShown(QStringLiteral("error.repairWav"), copy.error());
                }
                return;
            }
            qCInfo(lcRepair) << "Repaired copy written:" << copy->path << copy->fixes;
            // Set before openFile, so the opened handler finds it however soon the signal comes.
            m_openingCopy = copy->path;
            m_loader.openFile(copy->path);
        },
        [this](std::exception_ptr error) {
            setState({});
            emit noticeShown(QStringLiteral("error.repairWav"),
                             failureText(error, QStringLiteral("unknown failure")));
        });
}

} // namespace kolibra
