#include "shell/ui/ElidedLabel.h"

namespace kolibra {

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
    // The layout decides the width; the text follows it instead of asking for its own.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidedLabel::setFullText(const QString& text) {
    m_fullText = text;
    // The whole text stays one hover away.
    setToolTip(text);
    elide();
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::elide() {
    setText(fontMetrics().elidedText(m_fullText, Qt::ElideRight, contentsRect().width()));
}

} // namespace kolibra
