#pragma once

#include "FakeAudioFiles.h"
#include "audio/AudioDocument.h"
#include "audio/HostAudioFiles.h"
#include "host/CommandBridge.h"
#include "host/HostClient.h"
#include "host/ScriptedDialogProvider.h"

#include <QFuture>
#include <gtest/gtest.h>
#include <optional>

namespace kolibra::test {

/** No browser to open: nothing a save does needs one. */
class NoBrowser : public UrlLauncher {
public:
    Result launch(const QString&) override { return {Outcome::HandlerFailed, std::nullopt}; }
};

/** A document whose files are read, and saved, on disk through the real host commands. */
class HostDocumentFixture : public ::testing::Test {
protected:
    /** Waits for a save to end: what it answered, or nothing when it did not end within a minute. */
    static std::optional<bool> finished(QFuture<bool> done) {
        if (!settle([&] { return done.isFinished(); }, 60000)) {
            return std::nullopt;
        }
        return done.result();
    }

    /** The current sequence's samples [start, start + count), read as every reader reads them. */
    SampleChannels readNow(qint64 start, qint64 count) {
        QFuture<RangeResult> read = document.readAudioRange()(start, count);
        settle([&] { return read.isFinished(); });
        return read.result().channels;
    }

    ScriptedDialogProvider dialogs;
    NoBrowser urls;
    CommandBridge bridge{dialogs, urls, UpdateConfig::defaults()};
    HostClient host{bridge};
    HostAudioFiles files{host, dialogs};
    AudioDocument document{[this](const QString& path, qint64 start, qint64 count) {
        return files.readFileRange(path, start, count);
    }};
};

} // namespace kolibra::test
