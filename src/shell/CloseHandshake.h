#pragma once

#include "shell/EventBus.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace kolibra {

/**
 * The main window's question to the analysis table before quitting: the table may hold unsaved
 * changes, and only it can ask the user about them. Without a table window the answer is yes at once;
 * otherwise a request id goes out with "analysis-table-close-requested" and the first response bearing
 * that id decides. Responses to older requests are ignored, and there is no time limit: the table
 * answers when its user has settled its prompt.
 */
class CloseHandshake : public QObject {
    Q_OBJECT

public:
    using Answer = std::function<void(bool accepted)>;

    /** `tableExists` asks the window registry whether a window labelled "analysis-table" exists. */
    CloseHandshake(EventBus& bus, std::function<bool()> tableExists, QObject* parent = nullptr);

    /** Asks the table; `answer` is called once, later, through the event loop. A new ask replaces one
     * pending. */
    void ask(Answer answer);

    /** Milliseconds since 1970, ":" and random base-36 digits. */
    static QString makeRequestId(qint64 nowMs, quint64 random);

    bool isWaiting() const { return m_requestId.has_value(); }

private:
    void stopListening();

    EventBus& m_bus;
    std::function<bool()> m_tableExists;
    std::optional<QString> m_requestId;
    std::optional<EventBus::ListenerId> m_listener;
};

} // namespace kolibra
