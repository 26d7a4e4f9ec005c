#pragma once

#include "host/Result.h"

#include <QByteArray>
#include <QFuture>
#include <QMainWindow>
#include <QPointF>
#include <QStringList>

namespace kolibra {

/**
 * The main window, labelled "main": its size rules, its title and icon, and the files dropped on it.
 * The graph area, menus and opening are built on top of it.
 */
class MainWindowFrame : public QMainWindow {
    Q_OBJECT

public:
    static constexpr QSize initialSize{1440, 900};
    static constexpr QSize minimumSize{980, 640};

    explicit MainWindowFrame(QWidget* parent = nullptr);

    /** Shows the program's icon once the host has read it (a PNG); without it the platform's stays. */
    void showIconWhenRead(QFuture<Result<QByteArray>> icon);

signals:
    /** Files dropped on the window, with their full paths and the drop position in window coordinates. */
    void filesDropped(const QStringList& paths, const QPointF& position);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

} // namespace kolibra
