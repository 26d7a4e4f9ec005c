/*
 * Builds the translated Cancel, Apply and Save buttons and puts them in a given footer layout, so
 * dialogs share one order and one set of object names.
 */
#include "shell/ui/DraftButtons.h"

#include "shell/Translator.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace kolibra {

DraftButtons addDraftButtons(QHBoxLayout& footer, const Translator& translator) {
    // The buttons start without a parent; the widget that holds the footer layout adopts them.
    auto* cancel = new QPushButton(translator.t(u"settings.shell.cancel"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto* apply = new QPushButton(translator.t(u"settings.shell.applyDisplay"));
    apply->setObjectName(QStringLiteral("applyButton"));
    auto* save = new QPushButton(translator.t(u"settings.shell.saveDefault"));
    save->setObjectName(QStringLiteral("primaryButton"));
    footer.addStretch(1);
    for (QPushButton* button : {cancel, apply, save}) {
        button->setCursor(Qt::PointingHandCursor);
        footer.addWidget(button);
    }
    return {cancel, apply, save};
}

} // namespace kolibra
