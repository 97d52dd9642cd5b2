#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>
#include <memory>

// A server on 127.0.0.1 that plays one scripted conversation with each
// client, in the client's own thread: the client's wait runs the event loop
// that serves it. For protocol faults that real servers do not commit.
class ScriptedServer {
public:
    struct Script {
        // Sent as soon as a client connects.
        QByteArray greeting;
        // The answer to each line the client sends (without its CR LF).
        std::function<QByteArray(const QByteArray& line)> answer;
        // Close the connection right after the greeting.
        bool closeAfterGreeting = false;
        // Send every answer one byte at a time, this many ms apart.
        int byteDelayMs = -1;
        // Wait this long before each answer, the greeting included.
        int answerDelayMs = 0;
        // Sees each piece of bytes as it arrives, before it is cut into
        // lines; what it returns, when not empty, is sent and answers the
        // whole piece (for bytes that are not lines, a TLS handshake).
        std::function<QByteArray(const QByteArray& bytes)> onBytes = {};
    };

    explicit ScriptedServer(Script script)
        : m_script(std::move(script))
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] { accept(); });
    }

    quint16 port() const { return m_server.serverPort(); }
    int connections() const { return m_connections; }
    // Everything the clients sent, in order.
    const QByteArray& received() const { return m_received; }
    // Connections still open on the server's side.
    int openConnections() const
    {
        int open = 0;
        for (const QPointer<QTcpSocket>& socket : m_sockets)
            open += socket && socket->state() == QAbstractSocket::ConnectedState;
        return open;
    }

private:
    void accept()
    {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            ++m_connections;
            m_sockets.append(socket);
            auto pending = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, pending] {
                const QByteArray bytes = socket->readAll();
                m_received += bytes;
                if (m_script.onBytes) {
                    const QByteArray raw = m_script.onBytes(bytes);
                    if (!raw.isEmpty()) {
                        say(socket, raw, false);
                        return;
                    }
                }
                *pending += bytes;
                qsizetype end;
                while ((end = pending->indexOf('\n')) >= 0) {
                    QByteArray line = pending->left(end);
                    pending->remove(0, end + 1);
                    if (line.endsWith('\r'))
                        line.chop(1);
                    if (m_script.answer)
                        say(socket, m_script.answer(line), false);
                }
            });
            say(socket, m_script.greeting, m_script.closeAfterGreeting);
        }
    }

    void say(QTcpSocket* socket, const QByteArray& bytes, bool thenClose)
    {
        QPointer<QTcpSocket> guarded(socket);
        auto write = [this, guarded, bytes, thenClose] {
            if (!guarded)
                return;
            if (m_script.byteDelayMs < 0) {
                guarded->write(bytes);
                if (thenClose)
                    guarded->disconnectFromHost();
                return;
            }
            for (qsizetype i = 0; i < bytes.size(); ++i) {
                QTimer::singleShot(m_script.byteDelayMs * int(i + 1), guarded, [guarded, b = bytes.at(i)] {
                    if (guarded)
                        guarded->write(&b, 1);
                });
            }
            if (thenClose) {
                QTimer::singleShot(m_script.byteDelayMs * int(bytes.size() + 1), guarded, [guarded] {
                    if (guarded)
                        guarded->disconnectFromHost();
                });
            }
        };
        if (m_script.answerDelayMs > 0)
            QTimer::singleShot(m_script.answerDelayMs, socket, write);
        else
            write();
    }

    Script m_script;
    QTcpServer m_server;
    QList<QPointer<QTcpSocket>> m_sockets;
    QByteArray m_received;
    int m_connections = 0;
};
