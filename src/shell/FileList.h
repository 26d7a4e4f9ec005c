#pragma once

#include "host/HostRecords.h"

#include <QList>
#include <QObject>

namespace kolibra {

/**
 * The files that next and previous walk through while a directory is open: every WAV file of its
 * tree in depth-first order, whatever is folded or searched. Without a directory it is empty and
 * `hasDirectory` is false: the files beside the open one are then the walker's own business.
 */
class FileList : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual QList<FileEntry> files() const = 0;
    virtual bool hasDirectory() const = 0;

signals:
    /** A directory was opened, replaced or closed. */
    void filesChanged();
};

} // namespace kolibra
