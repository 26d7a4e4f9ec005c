#pragma once

#include "shell/ProgramAddresses.h"

#include <QObject>

namespace kolibra {

class ProgramServices;

/**
 * Opens the publisher's pages and update downloads in the browser through the host's address rule.
 * A failure is logged and reported by the localisation key of its message for the status notice.
 */
class ExternalLinks : public QObject {
    Q_OBJECT

public:
    ExternalLinks(ProgramServices& services, ProgramAddresses addresses, QObject* parent = nullptr);

    void openWebsite();
    void openSupport();
    void openUpdateDownload(const QString& url);

signals:
    void failed(const QString& errorKey);

private:
    void open(const QString& url, const char* logText, const char* errorKey);

    ProgramServices& m_services;
    ProgramAddresses m_addresses;
};

} // namespace kolibra
