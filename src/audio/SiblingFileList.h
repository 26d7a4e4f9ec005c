#pragma once

#include "audio/AudioFileAccess.h"
#include "shell/FileListSource.h"

namespace kolibra {

/**
 * The WAV files in the open file's folder, as the host lists them. The host is asked again whenever
 * the active file is not in the list; until it answers the old list stays. When the folder cannot be
 * listed the list holds the active file alone, and a sequence without a path has no list.
 */
class SiblingFileList : public FileListSource {
    Q_OBJECT

public:
    explicit SiblingFileList(AudioFileAccess& files, QObject* parent = nullptr);

    QList<FileEntry> files() const override { return m_files; }
    /** Follows the active file; call it whenever that changes. */
    void setActivePath(const QString& path);

private:
    void setFiles(QList<FileEntry> files);

    AudioFileAccess& m_access;
    QList<FileEntry> m_files;
    QString m_activePath;
    quint64 m_ticket = 0;
};

} // namespace kolibra
