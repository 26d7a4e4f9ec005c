/*
 * Answers both dialog requests with futures that are already finished, so nothing waits on a user,
 * and counts the requests for tests to check.
 */
#pragma once

#include "shell/DirectoryChooser.h"
#include "views/export/CanvasFileSaver.h"

#include <QFuture>

namespace kolibra::test {

/** The window's folder and picture dialogs, closed at once without a choice. */
struct NoWindowDialogs : DirectoryChooser, CanvasFileSaver {
    int directoryRequests = 0;
    int saveRequests = 0;

    QFuture<Result<std::optional<FileEntry>>> selectAudioDirectory() override {
        ++directoryRequests;
        // Choosing no folder counts as success without an entry, while the cancelled save below is
        // a Failure.
        return QtFuture::makeReadyFuture(Result<std::optional<FileEntry>>(std::nullopt));
    }
    QFuture<Result<QString>> saveCanvasFile(const QString&, const QByteArray&,
                                            const std::optional<QString>&) override {
        ++saveRequests;
        return QtFuture::makeReadyFuture(Result<QString>(Failure{QStringLiteral("dialog-cancelled")}));
    }
};

} // namespace kolibra::test
