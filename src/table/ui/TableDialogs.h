#pragma once

#include "shell/Translator.h"
#include "shell/ui/OverlayDialog.h"

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QTableWidget;

namespace kolibra {

class TableModel;

/** A question over the table window with its buttons; each button runs its answer. */
class TablePrompt : public OverlayDialog {
    Q_OBJECT

public:
    enum class Style { Plain, Primary, Danger };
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
