#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <gtest/gtest.h>

namespace kolibra::test {

/** What a program gave: its exit status (-1 when it did not exit normally) and its two outputs. */
struct ProcessOutcome {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

/**
 * Runs one of this tree's programs and waits for it. They are built with the sanitizers too, and the
 * FFT plans they cache live until exit, which LeakSanitizer would report as a failure of the child:
 * leak reports are turned off for it, address and undefined-behaviour checks stay on.
 */
inline ProcessOutcome runProgram(const QString& program, const QStringList& arguments,
                                 int timeoutMs = 120'000) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString options = environment.value(QStringLiteral("ASAN_OPTIONS"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"), options.isEmpty()
                                                           ? QStringLiteral("detect_leaks=0")
                                                           : options + QStringLiteral(":detect_leaks=0"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(timeoutMs)) << program.toStdString();
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

/** Runs kolibra-cli, whose path the test target defines as KOLIBRA_CLI. */
inline ProcessOutcome runCli(const QStringList& arguments) {
    return runProgram(QStringLiteral(KOLIBRA_CLI), arguments);
}

} // namespace kolibra::test
