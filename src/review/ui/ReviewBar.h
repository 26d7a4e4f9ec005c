#pragma once

#include <QFrame>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace kolibra {

class ElidedLabel;
class ReviewController;
class TableModel;
class Translator;

/**
 * The review bar under the table's toolbar: the review's switch and, while reviewing, the label column,
 * the values of keys 1–9, the pre-classification that "accept" copies, the advance switch, the counts
 * and the command that writes the labels into the recordings.
 */
class ReviewBar : public QFrame {
    Q_OBJECT

public:
    ReviewBar(ReviewController& review, TableModel& table, QWidget* parent = nullptr);

    void refresh(const Translator& translator);

    QToolButton* reviewButton() const { return m_review; }
    QComboBox* columnChoice() const { return m_column; }
    QComboBox* sourceChoice() const { return m_source; }
    QLineEdit* valuesField() const { return m_values; }
    QCheckBox* advanceBox() const { return m_advance; }
    QToolButton* writeButton() const { return m_write; }
    /** The counts line, as last drawn. */
    QString countsText() const;

signals:
    /** Enter in the values field: the keys go back to the sheet. */
    void doneTyping();

private:
    void fillColumnChoice(QComboBox* choice, const QString& noneText, std::optional<int> current);

    ReviewController& m_controller;
    TableModel& m_table;
    QToolButton* m_review;
    QWidget* m_controls;
    QLabel* m_columnLabel;
    QComboBox* m_column;
    QLabel* m_valuesLabel;
    QLineEdit* m_values;
    QLabel* m_sourceLabel;
    QComboBox* m_source;
    QCheckBox* m_advance;
    ElidedLabel* m_counts;
    QToolButton* m_write;
    bool m_filling = false;
};

} // namespace kolibra
