/*
 * Puts the guard's questions on screen and turns button presses into calls on the guard. A press
 * does not hide an overlay here: follow opens or hides both overlays from the guard's state
 * whenever stateChanged arrives. The button order set in retranslate is what the click handlers
 * decode, so the two have to change together.
 */
#include "views/workspace/ui/GuardPrompts.h"

#include "audio/UnsavedChangesGuard.h"
#include "shell/Translator.h"
#include "shell/ui/PromptOverlay.h"

namespace kolibra {

GuardPrompts::GuardPrompts(UnsavedChangesGuard& guard, const Translator& translator, QWidget* window)
    : QObject(window), m_guard(guard), m_translator(translator), m_unsaved(new PromptOverlay(window)),
      m_quit(new PromptOverlay(window)) {
    m_unsaved->setObjectName(QStringLiteral("unsavedPrompt"));
    m_quit->setObjectName(QStringLiteral("quitPrompt"));
    retranslate();
    // The index is the place in the button list of retranslate: 0 is Cancel, 1 is No, and anything
    // else counts as Yes and saves.
    connect(m_unsaved, &PromptOverlay::buttonClicked, this, [this](int index) {
        switch (index) {
        case 0:
            m_guard.cancelUnsaved();
            break;
        case 1:
            m_guard.discardAndClose();
            break;
        default:
            m_guard.saveAndClose();
            break;
        }
    });
    // This prompt has two buttons, so index 1 is the confirmation.
    connect(m_quit, &PromptOverlay::buttonClicked, this, [this](int index) {
        if (index == 0) {
            m_guard.cancelQuit();
        } else {
            m_guard.confirmQuit();
        }
    });
    connect(m_quit, &PromptOverlay::backdropPressed, &m_guard, &UnsavedChangesGuard::cancelQuit);
    connect(&m_guard, &UnsavedChangesGuard::stateChanged, this, &GuardPrompts::follow);
}

void GuardPrompts::retranslate() {
    using Style = PromptOverlay::ButtonStyle;
    m_unsaved->setContent(m_translator.t(u"modal.unsaved.title"),
                          m_translator.t(u"modal.unsaved.fileMessage"),
                          {{m_translator.t(u"common.cancel"), Style::Plain},
                           {m_translator.t(u"common.no"), Style::Danger},
                           {m_translator.t(u"common.yes"), Style::Primary}});
    m_quit->setContent(m_translator.t(u"modal.quit.title"), m_translator.t(u"modal.quit.message"),
                       {{m_translator.t(u"common.cancel"), Style::Plain},
                        {m_translator.t(u"modal.quit.confirm"), Style::Primary}});
}

void GuardPrompts::applyTheme(bool dark) {
    m_unsaved->applyTheme(dark);
    m_quit->applyTheme(dark);
}

void GuardPrompts::follow() {
    const GuardState& state = m_guard.state();
    // The guard can report a change while the question is already up, so it is opened only when
    // not visible; hiding a hidden overlay does nothing and needs no such test.
    if (state.unsavedPromptShown && !m_unsaved->isVisible()) {
        m_unsaved->open();
    } else if (!state.unsavedPromptShown) {
        m_unsaved->hide();
    }
    if (state.quitPromptShown && !m_quit->isVisible()) {
        m_quit->open();
    } else if (!state.quitPromptShown) {
        m_quit->hide();
    }
    // The quit question stays above every other dialog.
    if (m_quit->isVisible()) {
        m_quit->raise();
    }
}

} // namespace kolibra
