#pragma once

#include <QObject>

class QWidget;

namespace kolibra {

class PromptOverlay;
class Translator;
class UnsavedChangesGuard;

/**
 * The two questions of the unsaved-changes guard over the main window: "Unsaved changes" (Cancel, No,
 * Yes; a press beside it does nothing) and "Close Kolibra" (Cancel, Quit; a press beside it cancels),
 * the quit question drawn above everything else. They show what the guard's state says and pass the
 * answers back.
 */
class GuardPrompts : public QObject {
    Q_OBJECT

public:
    GuardPrompts(UnsavedChangesGuard& guard, const Translator& translator, QWidget* window);

    void retranslate();
    void applyTheme(bool dark);

    PromptOverlay& unsavedPrompt() { return *m_unsaved; }
    PromptOverlay& quitPrompt() { return *m_quit; }

private:
    void follow();

    UnsavedChangesGuard& m_guard;
    const Translator& m_translator;
    PromptOverlay* m_unsaved;
    PromptOverlay* m_quit;
};

} // namespace kolibra
