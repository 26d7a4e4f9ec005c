/*
 * Asks whether an unfinished recording should be repaired, in a prompt over the window. The button
 * handler only passes the answer to the offer; follow() opens or hides the prompt whenever the
 * offer reports a new state.
 */
#include "views/workspace/ui/RepairPrompt.h"

#include "audio/RepairOffer.h"
#include "shell/Translator.h"
#include "shell/ui/PromptOverlay.h"

namespace kolibra {

RepairPrompt::RepairPrompt(RepairOffer& offer, const Translator& translator, QWidget* window)
    : QObject(window), m_offer(offer), m_translator(translator), m_prompt(new PromptOverlay(window)) {
    m_prompt->setObjectName(QStringLiteral("repairPrompt"));
    retranslate();
    connect(m_prompt, &PromptOverlay::buttonClicked, this, [this](int index) {
        // Index 0 is No, the first entry of the list in retranslate(); reordering that list would
        // swap the two answers.
        if (index == 0) {
            m_offer.decline();
        } else {
            m_offer.accept();
        }
    });
    connect(&m_offer, &RepairOffer::stateChanged, this, &RepairPrompt::follow);
}

void RepairPrompt::retranslate() {
    using Style = PromptOverlay::ButtonStyle;
    m_prompt->setContent(
        m_translator.t(u"modal.repair.title"), m_translator.t(u"modal.repair.message"),
        {{m_translator.t(u"common.no"), Style::Plain}, {m_translator.t(u"common.yes"), Style::Primary}});
}

void RepairPrompt::applyTheme(bool dark) {
    m_prompt->applyTheme(dark);
}

void RepairPrompt::follow() {
    const RepairOfferState& state = m_offer.state();
    // Once writing starts the prompt goes away, even though the path is still set.
    const bool shown = state.path && !state.writing;
    if (shown && !m_prompt->isVisible()) {
        m_prompt->open();
    } else if (!shown) {
        m_prompt->hide();
    }
}

} // namespace kolibra
