#pragma once

#include "audio/AudioEditor.h"
#include "shell/Translator.h"

#include <QWidget>

class QFrame;
class QPushButton;

namespace kolibra {

class NumberField;

/**
 * The volume or the filter dialog: a dimmed backdrop over the window with a panel of the dialog's
 * fields. The fields show and change the editor's dialog values, which stay for the program's run.
 * Cancel, Escape and a press on the backdrop close it; Apply runs the edit, and the dialog closes when
 * the editor closes it, which it does only when there is a selection to edit.
 */
class EditDialog : public QWidget {
    Q_OBJECT

public:
    enum class Theme { Light, Dark };

    /** `sampleRate` bounds the cutoff field's arrows. */
    EditDialog(AudioEditor& editor, EditPopup kind, const Translator& translator, double sampleRate,
               Theme theme, QWidget* window);

    EditPopup kind() const { return m_kind; }
    QFrame* panel() const { return m_panel; }
    QPushButton* applyButton() const { return m_apply; }

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* volumeFields(const Translator& translator);
    QWidget* filterFields(const Translator& translator, double sampleRate);
    void place();

    AudioEditor& m_editor;
    EditPopup m_kind;
    QFrame* m_panel;
    QPushButton* m_apply = nullptr;
    QWidget* m_firstField = nullptr;
};

} // namespace kolibra
