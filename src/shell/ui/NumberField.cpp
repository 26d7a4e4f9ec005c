/*
 * Keeps a number and the text being typed side by side without letting one disturb the other.
 * Typing goes through readText, which updates the value and reports it but leaves the text alone;
 * setValue and stepBy go the other way and rewrite the text only when it reads differently. The
 * range limits stepping only.
 */
#include "shell/ui/NumberField.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <optional>

namespace kolibra {
namespace {

QString numberText(double value) {
    // Twelve significant digits hide binary rounding: 0.1 + 0.2 shows as 0.3.
    return QString::number(value, 'g', 12);
}

} // namespace

std::optional<double> parseFieldNumber(const QString& text) {
    QString normalised = text.trimmed();
    // "1,5" reads as 1.5 and "1,000" as 1, while "1,000.5" ends up with two points and is refused.
    normalised.replace(u',', u'.');
    bool ok = false;
    const double value = normalised.toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

NumberField::NumberField(QWidget* parent) : QAbstractSpinBox(parent) {
    setKeyboardTracking(true);
    setAcceptDrops(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    lineEdit()->setAcceptDrops(false);
    lineEdit()->setContextMenuPolicy(Qt::NoContextMenu);
    connect(lineEdit(), &QLineEdit::textEdited, this, &NumberField::readText);
    // Leaving the field with half-typed text shows the value it holds again.
    connect(this, &QAbstractSpinBox::editingFinished, this,
            [this] { lineEdit()->setText(numberText(m_value)); });
}

void NumberField::setRange(double minimum, double maximum) {
    m_minimum = minimum;
    // std::clamp in stepBy needs ordered bounds, so a range of 5 to 2 becomes 5 to 5. The value
    // held is not changed.
    m_maximum = std::max(minimum, maximum);
}

void NumberField::setValue(double value) {
    m_value = value;
    // Text that is no number never equals the value and is replaced. setText does not emit
    // textEdited, so this does not come back through readText.
    if (parseFieldNumber(lineEdit()->text()) != value) {
        lineEdit()->setText(numberText(value));
    }
}

QValidator::State NumberField::validate(QString& input, int&) const {
    if (parseFieldNumber(input)) {
        return QValidator::Acceptable;
    }
    // Lets through beginnings such as "-", "," or "1e" that are not numbers yet. Anything else,
    // such as a letter, is refused as it is typed.
    static const QRegularExpression partial(QStringLiteral(R"(^\s*[-+]?\d*[.,]?\d*([eE][-+]?\d*)?\s*$)"));
    return partial.match(input).hasMatch() ? QValidator::Intermediate : QValidator::Invalid;
}

void NumberField::fixup(QString& input) const {
    input = numberText(m_value);
}

void NumberField::stepBy(int steps) {
    // A typed 150 in a range of 0 to 100 comes down to 100 on the first step of 1, since 149 is
    // still above it.
    const double stepped = std::clamp(m_value + steps * m_step, m_minimum, m_maximum);
    setValue(stepped);
    emit valueEdited(stepped);
}

QAbstractSpinBox::StepEnabled NumberField::stepEnabled() const {
    StepEnabled enabled = StepNone;
    // A value outside the range can only be stepped back towards it.
    if (m_value < m_maximum) {
        enabled |= StepUpEnabled;
    }
    if (m_value > m_minimum) {
        enabled |= StepDownEnabled;
    }
    return enabled;
}

void NumberField::readText(const QString& text) {
    // Half-typed text leaves the last good value in place and reports nothing.
    if (const std::optional<double> value = parseFieldNumber(text)) {
        m_value = *value;
        emit valueEdited(*value);
    }
}

} // namespace kolibra
