#pragma once

#include <QString>
#include <exception>
#include <stdexcept>

namespace kolibra {

/** A failure text of the host (or of decoding its answer), thrown into the waiters of a future. */
class HostFailure : public std::runtime_error {
public:
    explicit HostFailure(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString& text() const { return m_text; }

private:
    QString m_text;
};

/** The text of a failure carried by a future: the host's own text, what() of any other exception,
 *  `unknown` for anything else. */
QString failureText(const std::exception_ptr& error, const QString& unknown);

} // namespace kolibra
