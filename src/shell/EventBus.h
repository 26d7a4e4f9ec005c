#pragma once

#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

namespace kolibra {

/**
 * The named events every window of the program hears. A payload crosses the bus as compact JSON text
 * and is parsed again for each delivery, as a bus between processes would carry it, so no listener can
 * come to depend on shared objects: a window could move to a process of its own without changing a
 * listener. Delivery is always queued through the event loop, never inside emitEvent, in the order the
 * events were sent; listeners filter by name and validate what they receive.
 */
class EventBus : public QObject {
    Q_OBJECT

public:
    using Listener = std::function<void(const QJsonValue& payload)>;
    using ListenerId = quint64;

    explicit EventBus(QObject* parent = nullptr);

    /** Sends `name` with `payload` to every listener of that name registered when it is delivered. */
    void emitEvent(const QString& name, const QJsonValue& payload);

    /** Calls `listener` for each event `name` until unlisten or until `context` is destroyed. */
    ListenerId listen(const QString& name, QObject* context, Listener listener);
    void unlisten(ListenerId id);

    /** Listeners currently registered for `name` (whose context is alive). */
    int listenerCount(const QString& name) const;

signals:
    /** Every event as it is delivered, for a relay to another process or a log. */
    void delivered(const QString& name, const QByteArray& payloadJson);

private:
    struct Entry {
        ListenerId id;
        QString name;
        QPointer<QObject> context;
        Listener listener;
    };

    void deliver(const QString& name, const QByteArray& payloadJson);

    std::vector<Entry> m_listeners;
    ListenerId m_nextId = 1;
};

/** Payloads travel as JSON text: a value of any JSON type, written compactly. */
QByteArray encodeEventPayload(const QJsonValue& payload);
/** The value of a payload's text; an undefined value when the text is not JSON. */
QJsonValue decodeEventPayload(const QByteArray& text);

} // namespace kolibra
