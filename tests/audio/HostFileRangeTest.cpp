/*
 * Checks that a sample-range read sent through the host client and command bridge arrives as
 * decoded float channels, and that a failed read throws the host's own message. The fixture wires
 * up the bridge and client, and both tests pass their futures through settle, which runs the event
 * loop while they are pending.
 */
#include "audio/HostFileRange.h"

#include "host/CommandBridge.h"
#include "host/HostClient.h"
#include "host/ScriptedDialogProvider.h"
#include "support/WavBytes.h"
#include "support/test_paths.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <gtest/gtest.h>

namespace kolibra {
namespace {

class NoBrowser : public UrlLauncher {
public:
    Result launch(const QString&) override { return {Outcome::HandlerFailed, std::nullopt}; }
};

// Processes this thread's events for up to 20 seconds. The future may come back unfinished, so
// callers assert isFinished() before result(), which would otherwise block.
template <typename T> QFuture<T> settle(QFuture<T> future) {
    const QDeadlineTimer deadline(20000);
    while (!future.isFinished() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return future;
}

class HostFileRange : public ::testing::Test {
protected:
    // Order matters: bridge is built from dialogs and urls, and host from bridge.
    ScriptedDialogProvider dialogs;
    NoBrowser urls;
    CommandBridge bridge{dialogs, urls, UpdateConfig::defaults()};
    HostClient host{bridge};
};

TEST_F(HostFileRange, DecodesTheSampleRangeIntoChannels) {
    const QString path = test::scratchDir(QStringLiteral("host-file-range")) + QStringLiteral("/st.wav");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Interleaved frames (0, 8192), (16384, -16384), (-32768, 32767): starting at frame 1 leaves
    // two, and 16384 / 32768 gives 0.5.
    file.write(test::pcm16Wav(2, 1000, {0, 8192, 16384, -16384, -32768, 32767}));
    file.close();

    QFuture<RangeResult> read = settle(readFileRange(host, path, 1, 10));
    ASSERT_TRUE(read.isFinished());
    const RangeResult range = read.result();
    EXPECT_EQ(range.startSample, 1);
    EXPECT_EQ(range.sampleCount, 2); // clamped to the file
    EXPECT_DOUBLE_EQ(range.duration, 0.002);
    ASSERT_EQ(range.channels.size(), 2u);
    EXPECT_FLOAT_EQ(range.channels[0][0], 0.5f);
    EXPECT_FLOAT_EQ(range.channels[0][1], -1.0f);
    EXPECT_FLOAT_EQ(range.channels[1][0], -0.5f);
    // 32767 / 32768 is about 0.99997, too far from 1 for EXPECT_FLOAT_EQ.
    EXPECT_NEAR(range.channels[1][1], 1.0f, 1e-4);
}

TEST_F(HostFileRange, FailuresCarryTheHostText) {
    const FileRangeReader reader = makeFileRangeReader(host);
    // A start of -1 fails the argument check; 0 passes it and reaches the extension check.
    for (const auto& [start, text] :
         {std::pair{qint64(-1),
                    std::string("Command read_wav_sample_range_f32: argument \"startSample\" must be a "
                                "whole number from 0 to 18446744073709551615.")},
          std::pair{qint64(0), std::string("The file must use the .wav extension.")}}) {
        QFuture<RangeResult> read = settle(reader(QStringLiteral("/nowhere/x.txt"), start, 1));
        ASSERT_TRUE(read.isFinished());
        try {
            read.result();
            ADD_FAILURE() << "the read should fail";
        } catch (const HostFailure& failure) {
            EXPECT_EQ(failure.text().toStdString(), text);
        }
    }
}

} // namespace
} // namespace kolibra
