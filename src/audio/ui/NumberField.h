#pragma once

#include <QAbstractSpinBox>

namespace kolibra {

/**
 * A number entry that, like the form fields of the dialogs, accepts an empty text and values outside
 * its limits: the limits only guide the arrows, and whoever reads the value clamps it. An empty field
 * reads as 0. Both "." and "," are taken as the decimal separator.
 */
class NumberField : public QAbstractSpinBox {
    Q_OBJECT

public:
    explicit NumberField(QWidget* parent = nullptr);

    double value() const;
    void setValue(double value);
    /** The range the arrows stay in. */
    void setLimits(double minimum, double maximum);
    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }

    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& position) const override;

signals:
    void valueChanged(double value);

protected:
    StepEnabled stepEnabled() const override;

private:
    double m_minimum = 0.0;
    double m_maximum = 1e12;
};

} // namespace kolibra
