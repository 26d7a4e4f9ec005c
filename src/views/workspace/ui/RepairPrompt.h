#pragma once

#include <QObject>

class QWidget;

namespace kolibra {

class PromptOverlay;
class RepairOffer;
class Translator;

/**
 * The question about an unfinished recording over the main window: "Unfinished recording" with No and
 * Yes (a press beside it does nothing). It shows what the offer's state says and passes the answer back.
 */
class RepairPrompt : public QObject {
    Q_OBJECT

public:
    RepairPrompt(RepairOffer& offer, const Translator& translator, QWidget* window);

    void retranslate();
    void applyTheme(bool dark);

    PromptOverlay& prompt() { return *m_prompt; }

private:
    void follow();

    RepairOffer& m_offer;
    const Translator& m_translator;
    PromptOverlay* m_prompt;
};

} // namespace kolibra
