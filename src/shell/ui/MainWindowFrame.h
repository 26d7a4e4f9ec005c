#pragma once

#include <QMainWindow>
#include <QPointF>
#include <QStringList>

namespace kolibra {

class HostClient;

/**
 * The main window, labelled "main": its size rules, its title and icon, and the files dropped on it.
 * The graph area, menus and opening are built on top of it.
 */
class MainWindowFrame : public QMainWindow {
    Q_OBJECT

public:
    static constexpr QSize initialSize{1440, 900};
    static constexpr QSize minimumSize{980, 640};

    explicit MainWindowFrame(HostClient& host, QWidget* parent = nullptr);

    /** The recording named on the command line, to be opened once the window shows. */
    void setStartupFile(const QString& path) { m_startupFile = path; }
    const QString& startupFile() const { return m_startupFile; }

signals:
    /** Files dropped on the window, with their full paths and the drop position in window coordinates. */
    void filesDropped(const QStringList& paths, const QPointF& position);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QString m_startupFile;
};

} // namespace kolibra
