/*
 * Each question drops the one before it, starts listening under a fresh id and then sends the
 * request; the matching response ends the listening and delivers the answer.
 */
#include "shell/CloseHandshake.h"

#include "shell/CrossWindowEvents.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QTimer>

namespace kolibra {

CloseHandshake::CloseHandshake(EventBus& bus, std::function<bool()> tableExists, QObject* parent)
    : QObject(parent), m_bus(bus), m_tableExists(std::move(tableExists)) {}

QString CloseHandshake::makeRequestId(qint64 nowMs, quint64 random) {
    // For example, 1000 and 35 give "1000:z".
    return QString::number(nowMs) + u':' + QString::number(random, 36);
}

void CloseHandshake::ask(Answer answer) {
    stopListening();
    if (!m_tableExists()) {
        QTimer::singleShot(0, this, [answer] { answer(true); });
        return;
    }
    const QString id =
        makeRequestId(QDateTime::currentMSecsSinceEpoch(), QRandomGenerator::global()->generate64());
    m_requestId = id;
    // Listening starts before the request goes out, so even an immediate response is heard.
    m_listener =
        m_bus.listen(event::analysisTableCloseResponse, this, [this, id, answer](const QJsonValue& payload) {
            const auto response = event::readCloseResponse(payload);
            // A malformed response is ignored, not taken as a refusal, so the wait goes on.
            if (!response || response->requestId != id || m_requestId != id) {
                return;
            }
            stopListening();
            answer(response->accepted);
        });
    m_bus.emitEvent(event::analysisTableCloseRequested, event::closeRequestedPayload(id));
}

void CloseHandshake::stopListening() {
    if (m_listener) {
        m_bus.unlisten(*m_listener);
    }
    m_listener.reset();
    m_requestId.reset();
}

} // namespace kolibra
