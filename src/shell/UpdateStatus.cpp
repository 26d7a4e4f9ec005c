/*
 * Runs update checks in the background and turns their answers into a stored record and a phase
 * for the About dialog. Both kinds of check go through check, which numbers each request; an
 * answer is weighed by comparing its number with the newest one and with the one the dialog
 * awaits. Listeners learn of new state through changed.
 */
#include "shell/UpdateStatus.h"

#include "shell/ProgramServices.h"
#include "shell/Translator.h"

#include <QLoggingCategory>
#include <QPointer>

namespace kolibra {

Q_LOGGING_CATEGORY(lcUpdate, "kolibra.shell.update")

UpdateStatus::UpdateStatus(ProgramServices& services, QObject* parent)
    : QObject(parent), m_services(services) {}

void UpdateStatus::checkAtStartup() {
    check(false);
}

void UpdateStatus::checkFromAbout() {
    // A second press during a running check starts no further request.
    if (m_aboutPhase == UpdatePhase::Checking) {
        return;
    }
    m_available.reset();
    // Set and announced before check is called, because the continuation may run at once if the
    // answer is already there. Setting it later would overwrite the outcome.
    m_aboutPhase = UpdatePhase::Checking;
    emit changed();
    check(true);
}

void UpdateStatus::resetAbout() {
    // Tickets start at 1, so 0 matches no answer. A check under way can still update the record if
    // it is the newest.
    m_aboutTicket = 0;
    if (m_aboutPhase != UpdatePhase::Idle) {
        m_aboutPhase = UpdatePhase::Idle;
        emit changed();
    }
}

void UpdateStatus::check(bool fromAbout) {
    const quint64 ticket = ++m_ticket;
    if (fromAbout) {
        m_aboutTicket = ticket;
    }
    m_services.checkAppUpdate().then(
        QtFuture::Launch::Sync,
        [self = QPointer<UpdateStatus>(this), ticket](const Result<std::optional<UpdateRecord>>& answer) {
            if (!self) {
                return;
            }
            if (!answer.ok()) {
                qCWarning(lcUpdate, "Unable to check for application updates. %s",
                          qPrintable(answer.error()));
            }
            const bool forAbout = ticket == self->m_aboutTicket;
            // If start-up has ticket 1 and the dialog ticket 2, a late answer to 1 matches neither
            // and changes nothing. A failed answer leaves the record as it was.
            if (ticket == self->m_ticket && answer.ok()) {
                self->m_available = answer.value();
            }
            if (forAbout) {
                self->m_aboutTicket = 0;
                self->m_aboutPhase = !answer.ok()     ? UpdatePhase::Error
                                     : answer.value() ? UpdatePhase::Available
                                                      : UpdatePhase::None;
            }
            if (forAbout || ticket == self->m_ticket) {
                emit self->changed();
            }
        });
}

QString updateStatusText(UpdatePhase phase, const std::optional<UpdateRecord>& record,
                         const Translator& translator) {
    switch (phase) {
    case UpdatePhase::Idle:
        return {};
    case UpdatePhase::Checking:
        return translator.t(u"modal.about.updateChecking");
    case UpdatePhase::Available:
        // Without a record the version is filled in as empty text.
        return translator.t(u"modal.about.updateAvailable",
                            {{"version", record ? record->version : QString()}});
    case UpdatePhase::None:
        return translator.t(u"modal.about.updateNone");
    case UpdatePhase::Error:
        return translator.t(u"modal.about.updateError");
    }
    return {};
}

} // namespace kolibra
