#pragma once

#include "host/HostRecords.h"

#include <QList>
#include <QObject>

namespace kolibra {

/**
 * The WAV files that next and previous step through, in order. The files beside the open one fill it
 * while no directory is open; the explorer's tree supplies it when one is. Whoever owns the list tells
 * its users through filesChanged().
 */
class FileListSource : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual QList<FileEntry> files() const = 0;

signals:
    void filesChanged();
};

/** The position of the entry whose path is `path`, -1 when none is. */
int indexOfPath(const QList<FileEntry>& files, const QString& path);

} // namespace kolibra
