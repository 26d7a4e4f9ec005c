#pragma once

#include <QDir>
#include <QString>
#include <gtest/gtest.h>

namespace kolibra::test {

/** The repository root, for reading committed fixtures and assets. */
inline QString sourceDir() { return QStringLiteral(KOLIBRA_SOURCE_DIR); }

/**
 * A fresh scratch directory under the build tree, emptied on each call. It lies in a folder of the
 * running test's own, so tests that ctest runs side by side never share one.
 */
inline QString scratchDir(const QString& name) {
    const auto* running = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString owner = running ? QString::fromUtf8(running->test_suite_name()) + u'.' +
                                        QString::fromUtf8(running->name())
                                  : QStringLiteral("outside-tests");
    const QString path = QStringLiteral(KOLIBRA_TEST_BINARY_DIR "/scratch/") + owner + u'/' + name;
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}

} // namespace kolibra::test
