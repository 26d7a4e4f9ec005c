#pragma once

#include "host/UrlLauncher.h"

#include <QStringList>

namespace kolibra {

/**
 * Runs the desktop's address handler (xdg-open here, rundll32 on Windows) with the address as one
 * separate argument, never through a shell, and waits for it to end.
 */
class ProcessUrlLauncher : public UrlLauncher {
public:
    /** The platform's handler. */
    ProcessUrlLauncher();
    ProcessUrlLauncher(QString program, QStringList leadingArguments);

    Result launch(const QString& url) override;

private:
    QString m_program;
    QStringList m_leadingArguments;
};

} // namespace kolibra
