#pragma once

#include "host/HostRecords.h"

#include <QObject>
#include <optional>

namespace kolibra {

class ProgramServices;
class Translator;

/** Where the About dialog's update check stands. */
enum class UpdatePhase { Idle, Checking, Available, None, Error };

/**
 * The newer release the update checks found, and the state of the About dialog's check. The start-up
 * check only fills the record (its failure is logged and otherwise ignored); the About dialog's check
 * forgets the record first and reports its outcome. Only the newest check's answer counts.
 */
class UpdateStatus : public QObject {
    Q_OBJECT

public:
    explicit UpdateStatus(ProgramServices& services, QObject* parent = nullptr);

    /** The one check when the program starts. */
    void checkAtStartup();
    /** The About dialog's button: forgets the record and reports "checking", then the outcome. */
    void checkFromAbout();
    /** Every opening of the About dialog starts idle; an answer still on its way no longer shows there. */
    void resetAbout();

    UpdatePhase aboutPhase() const { return m_aboutPhase; }
    /** The release offered by the newest answered check, none when there is none. */
    const std::optional<UpdateRecord>& availableUpdate() const { return m_available; }

signals:
    void changed();

private:
    void check(bool fromAbout);

    ProgramServices& m_services;
    std::optional<UpdateRecord> m_available;
    UpdatePhase m_aboutPhase = UpdatePhase::Idle;
    quint64 m_ticket = 0;
    /** The ticket of the About dialog's check in progress, 0 when none. */
    quint64 m_aboutTicket = 0;
};

/** The About dialog's status line for a phase; empty while idle. */
QString updateStatusText(UpdatePhase phase, const std::optional<UpdateRecord>& record,
                         const Translator& translator);

} // namespace kolibra
