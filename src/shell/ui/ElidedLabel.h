#pragma once

#include <QLabel>

namespace kolibra {

/**
 * One line of text cut with an ellipsis to the width it is given, again whenever that width changes. It
 * asks for its whole text's width but makes do with an ellipsis, so a crowded row shortens it first.
 */
class ElidedLabel : public QLabel {
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    void setFullText(const QString& text);
    const QString& fullText() const { return m_fullText; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void elide();

    QString m_fullText;
};

} // namespace kolibra
