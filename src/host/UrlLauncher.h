#pragma once

#include <QString>
#include <optional>

namespace kolibra {

/** Hands a web address to the desktop's browser. */
class UrlLauncher {
public:
    enum class Outcome { Launched, HandlerFailed };

    struct Result {
        Outcome outcome = Outcome::Launched;
        /** Set when the hand-over program could not be started. */
        std::optional<QString> startError;
    };

    virtual ~UrlLauncher() = default;
    virtual Result launch(const QString& url) = 0;
};

} // namespace kolibra
