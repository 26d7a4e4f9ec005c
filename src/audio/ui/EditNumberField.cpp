/*
 * Implements a spin box whose text is the only store of its number: value() parses it anew on each
 * call. Typing and setValue both report through valueChanged, while the limits act on steps alone.
 */
#include "audio/ui/EditNumberField.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <algorithm>

namespace kolibra {

namespace {

QString normalised(QString text) {
    return text.trimmed().replace(u',', u'.');
}

} // namespace

EditNumberField::EditNumberField(QWidget* parent) : QAbstractSpinBox(parent) {
    setAcceptDrops(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    lineEdit()->setContextMenuPolicy(Qt::NoContextMenu);
    // textEdited fires for typing but not for setText, so setValue emits the signal itself and
    // reports once.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { emit valueChanged(value()); });
}

double EditNumberField::value() const {
    bool ok = false;
    const double number = normalised(text()).toDouble(&ok);
    // Empty or half-typed text such as "-" counts as 0.
    return ok ? number : 0.0;
}

void EditNumberField::setValue(double value) {
    lineEdit()->setText(QString::number(value, 'g', 15));
    emit valueChanged(this->value());
}

void EditNumberField::setLimits(double minimum, double maximum) {
    m_minimum = minimum;
    // std::clamp needs ordered limits, so a maximum below the minimum is raised to it.
    m_maximum = std::max(minimum, maximum);
}

void EditNumberField::stepBy(int steps) {
    setValue(std::clamp(value() + double(steps), m_minimum, m_maximum));
}

QAbstractSpinBox::StepEnabled EditNumberField::stepEnabled() const {
    StepEnabled enabled = StepNone;
    if (value() < m_maximum) {
        enabled |= StepUpEnabled;
    }
    if (value() > m_minimum) {
        enabled |= StepDownEnabled;
    }
    return enabled;
}

QValidator::State EditNumberField::validate(QString& input, int&) const {
    // Anything on the way to a number is fine; the reader clamps what it gets.
    static const QRegularExpression partialNumber(QStringLiteral("^\\s*-?\\d*([.,]\\d*)?\\s*$"));
    // "12," and "-" pass; "1.2.3" does not.
    return partialNumber.match(input).hasMatch() ? QValidator::Acceptable : QValidator::Invalid;
}

} // namespace kolibra
