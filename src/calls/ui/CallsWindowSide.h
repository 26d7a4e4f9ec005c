#pragma once

#include "calls/workspace/CallsController.h"
#include "shell/Translator.h"

#include <QObject>
#include <QPointer>

class QPainter;
class QRectF;

namespace kolibra {

class CallsDialog;
class CallsPanel;
class MainWindow;

/**
 * The calls in the main window: their commands in its action table, the Calls list under its graphs,
 * the boxes over its spectrograms, the detection's progress and errors in its status notice, and the
 * calls dialog over it. Made once the window is, and destroyed before it (it has no parent): it takes
 * back all it put there.
 */
class CallsWindowSide : public QObject {
    Q_OBJECT

public:
    CallsWindowSide(MainWindow& window, KvStore& store, CallsOutlets outlets);
    ~CallsWindowSide() override;

    CallsController& controller() { return m_controller; }
    CallsPanel& panel();
    /** The open calls dialog, if any. */
    CallsDialog* dialog() const;

private:
    void followDialog();
    void showDialog();
    void dropDialog();
    void retranslate(Language language);
    /** The panel and the dialog follow the window's theme; restyled only when it changes. */
    void applyTheme();
    void paintBoxes(QPainter& painter, const QRectF& box, int channel) const;
    std::optional<QString> progressText() const;
    int channelCount() const;

    MainWindow& m_window;
    Translator m_translator;
    CallsController m_controller;
    QPointer<CallsPanel> m_panel;
    QPointer<CallsDialog> m_dialog;
    std::optional<bool> m_dark;
};

} // namespace kolibra
