#pragma once

#include "host/Result.h"

#include <QByteArray>
#include <QFuture>
#include <QString>
#include <optional>

namespace kolibra {

/**
 * Writes an exported picture where the user chooses (save_canvas_file): the path, or the failure text.
 * The dialog starts in the folder of `recordingPath`, the file the picture shows, when there is one.
 */
class CanvasFileSaver {
public:
    virtual ~CanvasFileSaver() = default;
    virtual QFuture<Result<QString>> saveCanvasFile(const QString& format, const QByteArray& bytes,
                                                    const std::optional<QString>& recordingPath) = 0;
};

} // namespace kolibra
