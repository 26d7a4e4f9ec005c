#pragma once

#include <QAbstractSpinBox>
#include <optional>

namespace kolibra {

/**
 * A number entry that, unlike QDoubleSpinBox, takes any number typed into it, out of range included:
 * the settings clamp when they are committed. The arrows and keys step within the range, and every
 * edit that reads as a number is reported at once.
 */
class NumberField : public QAbstractSpinBox {
    Q_OBJECT

public:
    explicit NumberField(QWidget* parent = nullptr);

    void setRange(double minimum, double maximum);
    void setStep(double step) { m_step = step; }
    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }
    double value() const { return m_value; }
    /** Shows `value`, unless the text already reads as it (so typing "1." is left alone). */
    void setValue(double value);

    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    void stepBy(int steps) override;

signals:
    void valueEdited(double value);

protected:
    StepEnabled stepEnabled() const override;

private:
    void readText(const QString& text);

    double m_minimum = 0;
    double m_maximum = 1e12;
    double m_step = 1;
    double m_value = 0;
};

/** The number a field's text reads as: a decimal point or comma, no grouping; nullopt otherwise. */
std::optional<double> parseFieldNumber(const QString& text);

} // namespace kolibra
