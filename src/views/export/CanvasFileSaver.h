#pragma once

#include "host/Result.h"

#include <QByteArray>
#include <QFuture>
#include <QString>

namespace kolibra {

/** Writes an exported picture where the user chooses (save_canvas_file): the path, or the failure text. */
class CanvasFileSaver {
public:
    virtual ~CanvasFileSaver() = default;
    virtual QFuture<Result<QString>> saveCanvasFile(const QString& format, const QByteArray& bytes) = 0;
};

} // namespace kolibra
