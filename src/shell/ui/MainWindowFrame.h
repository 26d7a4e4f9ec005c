#pragma once

#include "host/Result.h"
#include "shell/Language.h"

#include <QByteArray>
#include <QFuture>
#include <QMainWindow>
#include <QPointF>
#include <QStringList>

class QHBoxLayout;

namespace kolibra {

class ActionDispatcher;
class ActionMenus;
class StatusNotice;
class WelcomeScreen;

/**
 * The main window, labelled "main": its size rules, its title and icon, the files dropped on it, and
 * its layout: the menu bar built from the action table, the side explorer beside the workspace (the
 * welcome screen alone until there is one), and the status notice floating over them. What the workspace
 * shows and what the commands do belong to others.
 */
class MainWindowFrame : public QMainWindow {
    Q_OBJECT

public:
    static constexpr QSize initialSize{1440, 900};
    static constexpr QSize minimumSize{980, 640};

    explicit MainWindowFrame(QWidget* parent = nullptr);

    /** Shows the program's icon once the host has read it (a PNG); without it the platform's stays. */
    void showIconWhenRead(QFuture<Result<QByteArray>> icon);

    /** Menus and keyboard shortcuts from the action table, run through `dispatcher`. */
    void installActions(ActionDispatcher& dispatcher, Language language);
    /** The workspace, beside the explorer; it takes the welcome screen into its graph area first. */
    void setWorkspace(QWidget* workspace);
    /** The side explorer, at the left of the workspace. */
    void setExplorer(QWidget* explorer);
    void applyTheme(bool dark);

    WelcomeScreen& welcomeScreen() { return *m_welcome; }
    StatusNotice& statusNotice() { return *m_status; }
    const StatusNotice& statusNotice() const { return *m_status; }

signals:
    /** Files dropped on the window, with their full paths and the drop position in window coordinates. */
    void filesDropped(const QStringList& paths, const QPointF& position);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QHBoxLayout* m_row;
    WelcomeScreen* m_welcome;
    StatusNotice* m_status;
    ActionMenus* m_menus = nullptr;
};

} // namespace kolibra
