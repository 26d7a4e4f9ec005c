#pragma once

#include "table/TableFileAccess.h"

#include <QPromise>
#include <memory>
#include <new>
#include <vector>

namespace kolibra::test {

/**
 * Answers the table's host commands with scripted results and records what it was asked. Scans stay
 * pending until the test settles them, so that overlapping scans can finish in any order.
 */
class FakeTableFiles : public TableFileAccess {
public:
    struct SaveCall {
        std::optional<QString> path;
        QString content;
        bool saveAs;
        TextEncoding encoding;
    };
    struct ScanCall {
        QString directory;
        QStringList fileNames;
        std::shared_ptr<QPromise<Result<QList<WavMatch>>>> answer;

        void settle(const Result<QList<WavMatch>>& result) const {
            answer->addResult(result);
            answer->finish();
        }
    };

    QFuture<Result<std::optional<CsvFile>>> selectCsvFile() override {
        return QtFuture::makeReadyFuture(selectAnswer);
    }
    QFuture<Result<QString>> saveCsvFile(const std::optional<QString>& path, const QString& content,
                                         bool saveAs, TextEncoding encoding) override {
        saves.push_back({path, content, saveAs, encoding});
        if (saveRunsOutOfMemory) {
            // As the bridge's copy of a huge text would.
            throw std::bad_alloc();
        }
        return QtFuture::makeReadyFuture(saveAnswer);
    }
    QFuture<Result<std::optional<FileEntry>>> selectAudioDirectory() override {
        ++directoryDialogs;
        return QtFuture::makeReadyFuture(directoryAnswer);
    }
    QFuture<Result<QList<WavMatch>>> scanWavMatches(const QString& directory,
                                                    const QStringList& fileNames) override {
        auto promise = std::make_shared<QPromise<Result<QList<WavMatch>>>>();
        promise->start();
        scans.push_back({directory, fileNames, promise});
        return promise->future();
    }

    Result<std::optional<CsvFile>> selectAnswer = std::optional<CsvFile>();
    Result<QString> saveAnswer = QString();
    bool saveRunsOutOfMemory = false;
    Result<std::optional<FileEntry>> directoryAnswer = std::optional<FileEntry>();
    std::vector<SaveCall> saves;
    std::vector<ScanCall> scans;
    int directoryDialogs = 0;
};

} // namespace kolibra::test
