/*
 * Sends each web address through the program services and handles the answer later, in a
 * continuation. The three public methods differ only in the address, log text and error key they
 * hand to open(). Success is silent; a failure is logged and then signalled through failed().
 */
#include "shell/ExternalLinks.h"

#include "shell/ProgramServices.h"
#include "shell/Translator.h"

#include <QLoggingCategory>
#include <QPointer>

namespace kolibra {

Q_LOGGING_CATEGORY(lcLinks, "kolibra.shell.links")

ExternalLinks::ExternalLinks(ProgramServices& services, ProgramAddresses addresses, QObject* parent)
    : QObject(parent), m_services(services), m_addresses(std::move(addresses)) {}

void ExternalLinks::openWebsite() {
    open(m_addresses.website, "Unable to open the Verdanta website.", textKey("error.openVerdanta"));
}

void ExternalLinks::openSupport() {
    open(m_addresses.support, "Unable to open the support page.", textKey("error.openSupport"));
}

void ExternalLinks::openUpdateDownload(const QString& url) {
    open(url, "Unable to open the update download URL.", textKey("error.openUpdateDownload"));
}

void ExternalLinks::open(const QString& url, const char* logText, const char* errorKey) {
    // The answer may come after this object is destroyed, hence the QPointer: the failure is still
    // logged, but the signal is skipped. The two captured texts are bare pointers, so they must
    // outlive the request, as string literals do.
    m_services.openExternalUrl(url).then(
        QtFuture::Launch::Sync,
        [self = QPointer<ExternalLinks>(this), logText, errorKey](const Result<std::monostate>& answer) {
            if (answer.ok()) {
                return;
            }
            qCWarning(lcLinks, "%s %s", logText, qPrintable(answer.error()));
            if (self) {
                emit self->failed(QString::fromLatin1(errorKey));
            }
        });
}

} // namespace kolibra
