#pragma once

#include <QString>
#include <utility>
#include <variant>

namespace kolibra {

/** The text with which a save dialog closed without a choice fails; a signal, never shown. */
inline constexpr QLatin1StringView kDialogCancelled{"dialog-cancelled"};

/** A host failure: one plain text, no code. */
struct HostError {
    QString text;
};

/** The value of a host command or the text it failed with. */
template <typename T> class HostResult {
public:
    HostResult() : m_state(HostError{}) {}
    HostResult(T value) : m_state(std::move(value)) {}
    HostResult(HostError error) : m_state(std::move(error)) {}

    bool ok() const { return std::holds_alternative<T>(m_state); }
    const T& value() const& { return std::get<T>(m_state); }
    T&& value() && { return std::get<T>(std::move(m_state)); }
    const QString& error() const { return std::get<HostError>(m_state).text; }
    /** True for the "dialog-cancelled" failure of the save commands. */
    bool cancelled() const { return !ok() && error() == kDialogCancelled; }

private:
    std::variant<T, HostError> m_state;
};

} // namespace kolibra
