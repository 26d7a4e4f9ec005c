/*
 * Hands a URL to an external program and blocks the calling thread until that program exits.
 * Failing to start and ending badly both give HandlerFailed, but only the former carries an error
 * text.
 */
#include "host/ProcessUrlLauncher.h"

#include <QProcess>

namespace kolibra {

ProcessUrlLauncher::ProcessUrlLauncher()
#ifdef Q_OS_WIN
    : ProcessUrlLauncher(QStringLiteral("rundll32"), {QStringLiteral("url.dll,FileProtocolHandler")})
#else
    : ProcessUrlLauncher(QStringLiteral("xdg-open"), {})
#endif
{
}

ProcessUrlLauncher::ProcessUrlLauncher(QString program, QStringList leadingArguments)
    : m_program(std::move(program)), m_leadingArguments(std::move(leadingArguments)) {}

UrlLauncher::Result ProcessUrlLauncher::launch(const QString& url) {
    QProcess process;
    // The handler's own output must not mix with ours (kolibra-cli prints answers on standard output).
    process.setStandardOutputFile(QProcess::nullDevice());
    // Passes the handler's error output on to ours, while its standard output stays separate and
    // goes to the null device.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(m_program, m_leadingArguments + QStringList{url});
    if (!process.waitForStarted(-1)) {
        return {Outcome::HandlerFailed, process.errorString()};
    }
    process.waitForFinished(-1);
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    const bool succeeded = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return {succeeded ? Outcome::Launched : Outcome::HandlerFailed, std::nullopt};
}

} // namespace kolibra
