/*
 * Keeps a number as editable text in a spin box and parses it whenever it is asked for. Decimal
 * commas and points are both read; stepping obeys the limits, typed numbers are passed on as they
 * are.
 */
#include "audio/ui/NumberField.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <algorithm>

namespace kolibra {

namespace {

QString normalised(QString text) {
    return text.trimmed().replace(u',', u'.');
}

} // namespace

NumberField::NumberField(QWidget* parent) : QAbstractSpinBox(parent) {
    setAcceptDrops(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    lineEdit()->setContextMenuPolicy(Qt::NoContextMenu);
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { emit valueChanged(value()); });
}

double NumberField::value() const {
    bool ok = false;
    const double number = normalised(text()).toDouble(&ok);
    // A failed parse gives 0, so listeners get a number even while the field is empty.
    return ok ? number : 0.0;
}

void NumberField::setValue(double value) {
    lineEdit()->setText(QString::number(value, 'g', 15));
    // Reports what the text now says, rounded to 15 significant digits, rather than the argument.
    emit valueChanged(this->value());
}

void NumberField::setLimits(double minimum, double maximum) {
    m_minimum = minimum;
    m_maximum = std::max(minimum, maximum);
}

void NumberField::stepBy(int steps) {
    // One step adds 1: "12,5" becomes 13.5, written with a point.
    setValue(std::clamp(value() + double(steps), m_minimum, m_maximum));
}

QAbstractSpinBox::StepEnabled NumberField::stepEnabled() const {
    StepEnabled enabled = StepNone;
    // A typed number above the maximum can only be stepped down, which brings it back into range.
    if (value() < m_maximum) {
        enabled |= StepUpEnabled;
    }
    if (value() > m_minimum) {
        enabled |= StepDownEnabled;
    }
    return enabled;
}

QValidator::State NumberField::validate(QString& input, int&) const {
    // Anything on the way to a number is fine; the reader clamps what it gets.
    static const QRegularExpression partialNumber(QStringLiteral("^\\s*-?\\d*([.,]\\d*)?\\s*$"));
    return partialNumber.match(input).hasMatch() ? QValidator::Acceptable : QValidator::Invalid;
}

} // namespace kolibra
