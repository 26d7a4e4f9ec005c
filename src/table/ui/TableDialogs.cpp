/*
 * Builds two overlays for the table window: a prompt that runs one callback per button, and a form
 * for CSV import options. The form starts from the options held by the TableModel and writes them
 * back as a whole whenever a field changes, then reads a fresh preview from the model. Importing
 * and cancelling are also calls on the model; the handlers here don't close the dialog themselves.
 */
#include "table/ui/TableDialogs.h"

#include "table/TableModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kolibra {

// Splits each button into what the base prompt draws and the callback kept here. Both lists are
// filled in the same order, so the index reported by buttonClicked finds its answer: a click on
// the second button reports 1 and runs answers[1].
TablePrompt::TablePrompt(QWidget* window, const QString& title, const QString& message,
                         std::vector<Button> buttons, bool dark)
    : PromptOverlay(window) {
    QList<PromptOverlay::Button> shown;
    std::vector<std::function<void()>> answers;
    for (Button& button : buttons) {
        shown.append({button.text, button.style});
        answers.push_back(std::move(button.answer));
    }
    setContent(title, message, shown);
    // The lambda takes ownership of the callbacks, as the local vector ends with the constructor.
    connect(this, &PromptOverlay::buttonClicked, this,
            [answers = std::move(answers)](int index) { answers.at(std::size_t(index))(); });
    applyTheme(dark);
    open();
}

TableImportDialog::TableImportDialog(QWidget* window, TableModel& model, const Translator& translator,
                                     bool dark)
    : OverlayDialog(window, 720), m_model(model), m_separator(new QComboBox), m_quote(new QComboBox),
      m_header(new QCheckBox(translator.t(u"table.csv.firstRowHeader"))), m_preview(new QTableWidget) {
    // Without a pending import the title stays empty.
    const QString name = model.pendingImport() ? model.pendingImport()->name : QString();
    setTitles(name, translator.t(u"table.csv.title"), translator.t(u"common.cancel"));
    const std::pair<QChar, const char16_t*> separators[] = {{u';', u"table.csv.separator.semicolon"},
                                                            {u',', u"table.csv.separator.comma"},
                                                            {u'\t', u"table.csv.separator.tab"},
                                                            {u'|', u"table.csv.separator.pipe"}};
    // The text is translated, while the item data holds the character itself as a one-character
    // string. findData and optionsChanged both work on that data, so neither depends on the
    // language.
    for (const auto& [separator, key] : separators) {
        m_separator->addItem(translator.t(key), QString(separator));
    }
    m_quote->addItem(translator.t(u"table.csv.quote.double"), QStringLiteral("\""));
    m_quote->addItem(translator.t(u"table.csv.quote.single"), QStringLiteral("'"));
    const CsvImportOptions& options = model.importOptions();
    m_separator->setCurrentIndex(m_separator->findData(QString(options.separator)));
    m_quote->setCurrentIndex(m_quote->findData(QString(options.quote)));
    m_header->setChecked(options.firstRowHeader);

    auto* form = new QFormLayout;
    form->addRow(translator.t(u"table.csv.separator"), m_separator);
    form->addRow(translator.t(u"table.csv.quote"), m_quote);
    body()->addLayout(form);
    body()->addWidget(m_header);
    m_preview->setAccessibleName(translator.t(u"table.csv.previewAria", {{u"name"_qs, name}}));
    m_preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_preview->verticalHeader()->hide();
    m_preview->setWordWrap(false);
    m_preview->setMinimumHeight(220);
    body()->addWidget(m_preview);

    auto* cancel = new QPushButton(translator.t(u"common.cancel"));
    auto* import = new QPushButton(translator.t(u"table.csv.import"));
    import->setObjectName(QStringLiteral("primaryButton"));
    footer()->addStretch();
    footer()->addWidget(cancel);
    footer()->addWidget(import);
    // The chosen file and options are only given up on purpose: Cancel, "×" or Escape.
    setDismissedByBackdrop(false);
    // The button and the overlay's own dismissal are separate signals, so both have to drop the
    // pending import.
    connect(cancel, &QPushButton::clicked, this, [this] { m_model.cancelImport(); });
    connect(this, &OverlayDialog::dismissed, this, [this] { m_model.cancelImport(); });
    connect(import, &QPushButton::clicked, this, [this] { m_model.applyImport(); });
    // Connected only after the fields hold the model's options. Filling a combo box already
    // changes its index, so an earlier connection would write half-set options back to the model.
    connect(m_separator, &QComboBox::currentIndexChanged, this, &TableImportDialog::optionsChanged);
    connect(m_quote, &QComboBox::currentIndexChanged, this, &TableImportDialog::optionsChanged);
    connect(m_header, &QCheckBox::toggled, this, &TableImportDialog::optionsChanged);
    // Setting the fields above triggered no preview, so the first one is drawn here.
    showPreview();
    setDarkTheme(dark);
    show();
    raise();
    import->setFocus();
}

// Takes both the main Return key and the keypad's Enter, and keeps them from the base class; other
// keys go on to it.
void TableImportDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        m_model.applyImport();
        return;
    }
    OverlayDialog::keyPressEvent(event);
}

// Stores the options before redrawing, because importPreview takes none and has to find them in
// the model.
void TableImportDialog::optionsChanged() {
    m_model.setImportOptions({m_separator->currentData().toString().at(0),
                              m_quote->currentData().toString().at(0), m_header->isChecked()});
    showPreview();
}

void TableImportDialog::showPreview() {
    const TableGrid preview = m_model.importPreview();
    // Deletes the old items and header labels but keeps the table's dimensions, which are
    // therefore set anew below.
    m_preview->clear();
    m_preview->setColumnCount(int(preview.headers.size()));
    m_preview->setRowCount(int(preview.rows.size()));
    QStringList headers = preview.headers;
    // A column without a header shows the model's name for its position: with headers "Name" and
    // "", the second is labelled columnName(1).
    for (int c = 0; c < headers.size(); ++c) {
        if (headers[c].isEmpty()) {
            headers[c] = m_model.columnName(c);
        }
    }
    m_preview->setHorizontalHeaderLabels(headers);
    for (int r = 0; r < preview.rows.size(); ++r) {
        // Runs over the row's own cells, so a row shorter than the header leaves its remaining
        // columns blank.
        for (int c = 0; c < preview.rows[r].size(); ++c) {
            m_preview->setItem(r, c, new QTableWidgetItem(preview.rows[r].cell(c).toString()));
        }
    }
}

} // namespace kolibra
