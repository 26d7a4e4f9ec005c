#pragma once

#include <QList>
#include <QWidget>

class QFrame;
class QLabel;
class QPushButton;

namespace kolibra {

/**
 * A question asked over the whole window: a dimmed backdrop holding a panel with a title, a message
 * and a row of buttons. While it is shown, keys go to its buttons only, so no command runs behind it.
 * A press on the backdrop is reported; whether it answers anything is the owner's choice.
 */
class PromptOverlay : public QWidget {
    Q_OBJECT

public:
    enum class ButtonStyle { Plain, Danger, Primary };
    struct Button {
        QString text;
        ButtonStyle style = ButtonStyle::Plain;
    };

    explicit PromptOverlay(QWidget* window);

    void setContent(const QString& title, const QString& message, const QList<Button>& buttons);
    void applyTheme(bool dark);
    /** Shows it over everything else in the window, the primary button focused. */
    void open();

    QString title() const;
    QString message() const;
    QPushButton* button(int index) const;
    int buttonCount() const { return int(m_buttons.size()); }

signals:
    void buttonClicked(int index);
    void backdropPressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    bool handleKey(QKeyEvent* key);

    QFrame* m_panel;
    QLabel* m_title;
    QLabel* m_message;
    QWidget* m_buttonRow;
    QList<QPushButton*> m_buttons;
    QList<ButtonStyle> m_styles;
    bool m_dark = false;
};

} // namespace kolibra
