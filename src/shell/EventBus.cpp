/*
 * Queues named JSON events and hands each to the listeners of its name. emitEvent turns the
 * payload into text at once and posts deliver to the bus's thread; deliver parses that text afresh
 * for each listener, then emits the delivered signal. Listeners sit in one vector in registration
 * order, which is also their calling order.
 */
#include "shell/EventBus.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace kolibra {

namespace {
// A document holds an object or an array only, so every payload travels wrapped in a one-element array.
QByteArray wrap(const QJsonValue& payload) {
    return QJsonDocument(QJsonArray{payload}).toJson(QJsonDocument::Compact);
}
} // namespace

QByteArray encodeEventPayload(const QJsonValue& payload) {
    const QByteArray wrapped = wrap(payload);
    // Drops the outer brackets: true is wrapped as [true], six characters, and the middle four are
    // kept.
    return wrapped.mid(1, wrapped.size() - 2);
}

QJsonValue decodeEventPayload(const QByteArray& text) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson('[' + text + ']', &error);
    // The size test refuses text that parses only thanks to the brackets: empty text gives no
    // element, and "1,2" gives two.
    if (error.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1) {
        return QJsonValue(QJsonValue::Undefined);
    }
    return document.array().first();
}

EventBus::EventBus(QObject* parent) : QObject(parent) {}

void EventBus::emitEvent(const QString& name, const QJsonValue& payload) {
    QMetaObject::invokeMethod(
        this, [this, name, text = encodeEventPayload(payload)] { deliver(name, text); },
        Qt::QueuedConnection);
}

EventBus::ListenerId EventBus::listen(const QString& name, QObject* context, Listener listener) {
    // Ids only count up, so unlistening twice cannot remove a later listener.
    const ListenerId id = m_nextId++;
    m_listeners.push_back({id, name, context, std::move(listener)});
    return id;
}

void EventBus::unlisten(ListenerId id) {
    std::erase_if(m_listeners, [id](const Entry& entry) { return entry.id == id; });
}

int EventBus::listenerCount(const QString& name) const {
    return int(std::count_if(m_listeners.begin(), m_listeners.end(),
                             [&](const Entry& entry) { return entry.name == name && entry.context; }));
}

void EventBus::deliver(const QString& name, const QByteArray& payloadJson) {
    std::erase_if(m_listeners, [](const Entry& entry) { return entry.context.isNull(); });
    // A listener may add or remove listeners: call the ones registered now, each if still registered.
    std::vector<ListenerId> ids;
    for (const Entry& entry : m_listeners) {
        if (entry.name == name) {
            ids.push_back(entry.id);
        }
    }
    for (const ListenerId id : ids) {
        auto found = std::find_if(m_listeners.begin(), m_listeners.end(),
                                  [id](const Entry& entry) { return entry.id == id; });
        if (found == m_listeners.end() || found->context.isNull()) {
            continue;
        }
        // A copy, because the listener may call listen or unlisten, which can move or destroy the
        // stored function while it runs.
        const Listener listener = found->listener;
        listener(decodeEventPayload(payloadJson));
    }
    // Emitted after the listeners have run, and also when no listener has this name.
    emit delivered(name, payloadJson);
}

} // namespace kolibra
