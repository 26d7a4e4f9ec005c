/*
 * Stands in for recordings on disk: reads are looked up by path in a scripted table, writes are
 * listed in arrival order, and both come back as futures that are already finished.
 */
#pragma once

#include "review/LabelWriter.h"

#include <QFuture>
#include <QHash>
#include <vector>

namespace kolibra::test {

/** Answers the label writer's host commands at once from scripted chunk lists, and records the writes. */
class FakeRecordingChunks : public RecordingChunkAccess {
public:
    struct Write {
        QString path;
        QByteArray id;
        QByteArray contents;
    };

    QFuture<Result<WavChunkList>> readWavChunks(const QString& path) override {
        const auto found = chunks.constFind(path);
        // A path without an entry fails, while a path with an empty chunk list reads successfully.
        return QtFuture::makeReadyFuture(found == chunks.cend()
                                             ? Result<WavChunkList>(Failure{QStringLiteral("No such file.")})
                                             : Result<WavChunkList>(*found));
    }
    QFuture<Result<std::monostate>> writeWavChunk(const QString& path, const QByteArray& id,
                                                  const QByteArray& contents) override {
        // The failing path returns before the write is noted, so the list holds successful writes
        // only.
        if (path == failingWrite) {
            return QtFuture::makeReadyFuture(Result<std::monostate>(Failure{QStringLiteral("Disk full.")}));
        }
        writes.push_back({path, id, contents});
        return QtFuture::makeReadyFuture(Result<std::monostate>(std::monostate()));
    }

    // Writes do not change this table; a later read still gives the scripted list.
    QHash<QString, WavChunkList> chunks;
    QString failingWrite;
    std::vector<Write> writes;
};

} // namespace kolibra::test
