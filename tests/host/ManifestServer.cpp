/*
 * Serves scripted HTTP replies on the loopback interface from a thread of its own, so it keeps
 * answering while a test waits. The constructor listens, moves the server to the thread, connects
 * the handlers and only then starts the thread. The requested path picks a Reply, which can be
 * delayed, sent byte by byte or lack a length.
 */
#include "ManifestServer.h"

#include <QMetaObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace kolibra::test {
namespace {

QByteArray response(const ManifestServer::Reply& reply) {
    const QByteArray reason = reply.status == 200 ? "OK" : "Not Found";
    // Without a declared length the client learns where the body ends only when the connection
    // closes.
    const QByteArray length =
        reply.declareLength ? "\r\nContent-Length: " + QByteArray::number(reply.body.size()) : QByteArray();
    return "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reason +
           "\r\nContent-Type: application/json" + length + "\r\nConnection: close\r\n\r\n" + reply.body;
}

// Writes one byte, then the rest after a pause, until the peer goes away.
void drip(QTcpSocket* socket, QByteArray rest, int pauseMs) {
    if (rest.isEmpty() || socket->state() != QAbstractSocket::ConnectedState) {
        socket->disconnectFromHost();
        return;
    }
    socket->write(rest.left(1));
    // The socket is the timer's context, so a pending step is dropped when the socket is deleted.
    // The headers are dripped too, one pause per byte.
    QTimer::singleShot(pauseMs, socket,
                       [socket, rest = rest.mid(1), pauseMs] { drip(socket, rest, pauseMs); });
}

} // namespace

ManifestServer::ManifestServer(QHash<QByteArray, Reply> replies) {
    m_server = new QTcpServer;
    // No port is given, so the system picks a free one. It is stored before the move, and url()
    // never has to touch the server from another thread.
    m_server->listen(QHostAddress::LocalHost);
    m_port = m_server->serverPort();
    m_server->moveToThread(&m_thread);
    // The server belongs to the other thread, so it is deleted there as that thread ends.
    QObject::connect(&m_thread, &QThread::finished, m_server, &QObject::deleteLater);
    QObject::connect(m_server, &QTcpServer::newConnection, m_server, [server = m_server, replies] {
        while (QTcpSocket* socket = server->nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, replies] {
                const QByteArray request = socket->readAll();
                // "GET /a.json HTTP/1.1" splits into three words, and the second is the key. An
                // unknown path or a malformed line falls back to 404.
                const QList<QByteArray> words = request.left(request.indexOf('\r')).split(' ');
                const Reply reply = replies.value(words.value(1), Reply{404, "{}", 0});
                QTimer::singleShot(reply.delayMs, socket, [socket, reply] {
                    if (reply.dripMs > 0) {
                        drip(socket, response(reply), reply.dripMs);
                        return;
                    }
                    socket->write(response(reply));
                    // Closes only after the pending bytes have been written.
                    socket->disconnectFromHost();
                });
            });
        }
    });
    m_thread.start();
}

ManifestServer::~ManifestServer() {
    // Waiting ensures that no handler is still running when the members are destroyed.
    m_thread.quit();
    m_thread.wait();
}

QUrl ManifestServer::url(const QString& path) const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path));
}

} // namespace kolibra::test
