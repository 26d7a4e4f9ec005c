#pragma once

#include <QByteArray>
#include <QHash>
#include <QThread>
#include <QUrl>

class QTcpServer;

namespace kolibra::test {

/** A small HTTP server on 127.0.0.1, on a thread of its own, answering fixed bodies by path. */
class ManifestServer {
public:
    struct Reply {
        int status = 200;
        QByteArray body;
        int delayMs = 0;
        /** When above 0, the answer goes out one byte at a time with this pause between bytes. */
        int dripMs = 0;
        bool declareLength = true;
    };

    explicit ManifestServer(QHash<QByteArray, Reply> replies);
    ~ManifestServer();

    QUrl url(const QString& path) const;

private:
    QThread m_thread;
    QTcpServer* m_server = nullptr;
    quint16 m_port = 0;
};

} // namespace kolibra::test
