#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>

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
                                 int timeoutMs = 120'000, const std::function<void()>& inChild = {}) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString options = environment.value(QStringLiteral("ASAN_OPTIONS"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"), options.isEmpty()
                                                           ? QStringLiteral("detect_leaks=0")
                                                           : options + QStringLiteral(":detect_leaks=0"));
    QProcess process;
    process.setProcessEnvironment(environment);
    if (inChild) {
        process.setChildProcessModifier(inChild);
    }
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(timeoutMs)) << program.toStdString();
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

/** Runs kolibra-cli, whose path the test target defines as KOLIBRA_CLI. */
inline ProcessOutcome runCli(const QStringList& arguments) {
    return runProgram(QStringLiteral(KOLIBRA_CLI), arguments);
}

/**
 * Runs kolibra-cli on a disk that fills up after `bytes` bytes of any one file: later writes fail with
 * the system's reason ("File too large"), as on a full disk, instead of ending the program.
 */
inline ProcessOutcome runCliOnFullDisk(const QStringList& arguments, rlim_t bytes) {
    return runProgram(QStringLiteral(KOLIBRA_CLI), arguments, 120'000, [bytes] {
        std::signal(SIGXFSZ, SIG_IGN); // kept across exec
        const rlimit limit{bytes, bytes};
        setrlimit(RLIMIT_FSIZE, &limit);
    });
}

} // namespace kolibra::test
