#pragma once

#include "shell/Translator.h"
#include "shell/ui/OverlayDialog.h"
#include "shell/ui/PromptOverlay.h"

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QTableWidget;

namespace kolibra {

class TableModel;

/**
 * A question over the table window, shown at once: the program's prompt with an answer per button. Only
 * the buttons answer (a press beside the panel does nothing), and no key reaches the window behind it.
 */
class TablePrompt : public PromptOverlay {
    Q_OBJECT

public:
    using Style = PromptOverlay::ButtonStyle;
    struct Button {
        QString text;
        Style style = Style::Plain;
        std::function<void()> answer;
    };

    TablePrompt(QWidget* window, const QString& title, const QString& message, std::vector<Button> buttons,
                bool dark);
};

/**
 * The import dialog: separator, text delimiter and whether the first row names the columns, with a
 * preview of the first rows that follows every change.
 */
class TableImportDialog : public OverlayDialog {
    Q_OBJECT

public:
    TableImportDialog(QWidget* window, TableModel& model, const Translator& translator, bool dark);

protected:
    /** Enter imports with the options shown, as the dialog's main button. */
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showPreview();
    void optionsChanged();

    TableModel& m_model;
    QComboBox* m_separator;
    QComboBox* m_quote;
    QCheckBox* m_header;
    QTableWidget* m_preview;
};

} // namespace kolibra
