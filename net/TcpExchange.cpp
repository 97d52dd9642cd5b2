#include "net/TcpExchange.h"

#include "net/Conversation.h"
#include "net/ServerAddress.h"

#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>

namespace {

// Bytes taken from the socket at a time; the socket buffers no more than
// this, so a flooding server cannot make it grow.
constexpr qint64 kChunk = 64 * 1024;

class Exchange {
public:
    Exchange(const ServerAddress& server, Conversation& conversation)
        : m_server(server)
        , m_conversation(conversation)
    {
        m_socket.setReadBufferSize(kChunk);
        m_deadline.setSingleShot(true);
        QObject::connect(&m_deadline, &QTimer::timeout, &m_loop, [this] { end(); });
        QObject::connect(&m_socket, &QTcpSocket::connected, &m_loop, [this] { m_deadline.start(m_server.timeoutMs); });
        QObject::connect(&m_socket, &QTcpSocket::readyRead, &m_loop, [this] { drain(); });
        QObject::connect(&m_socket, &QTcpSocket::bytesWritten, &m_loop, [this] {
            m_deadline.start(m_server.timeoutMs);
            pump();
        });
        QObject::connect(&m_socket, &QTcpSocket::disconnected, &m_loop, [this] { peerClosed(); });
        QObject::connect(&m_socket, &QTcpSocket::errorOccurred, &m_loop, [this](QAbstractSocket::SocketError error) {
            if (error == QAbstractSocket::RemoteHostClosedError)
                peerClosed();
            else
                end();
        });
    }

    void run()
    {
        m_deadline.start(m_server.timeoutMs);
        m_socket.connectToHost(m_server.host, quint16(m_server.port));
        if (!m_ended)
            m_loop.exec();
        end(); // the application is quitting, or the wait ended
    }

private:
    void drain()
    {
        while (!m_ended && m_socket.bytesAvailable() > 0) {
            const QByteArray out = m_conversation.received(m_socket.read(kChunk));
            if (m_conversation.isOver())
                return end();
            if (!out.isEmpty()) {
                m_unsent = out;
                m_unsentPos = 0;
                pump();
                m_deadline.start(m_server.timeoutMs);
            }
        }
    }

    // Hands what is to be sent to the socket a chunk at a time, so that a
    // large message never holds the thread for long at once.
    void pump()
    {
        while (m_unsentPos < m_unsent.size() && m_socket.bytesToWrite() < kChunk) {
            const qsizetype size = qMin<qsizetype>(kChunk, m_unsent.size() - m_unsentPos);
            m_socket.write(m_unsent.constData() + m_unsentPos, size);
            m_unsentPos += size;
        }
        if (m_unsentPos >= m_unsent.size())
            m_unsent.clear();
    }

    void peerClosed()
    {
        drain();
        if (m_ended)
            return;
        m_conversation.closed();
        end();
    }

    void end()
    {
        if (m_ended)
            return;
        m_ended = true;
        m_deadline.stop();
        QObject::disconnect(&m_socket, nullptr, &m_loop, nullptr);
        m_socket.abort();
        m_loop.quit();
    }

    const ServerAddress& m_server;
    Conversation& m_conversation;
    QEventLoop m_loop;
    QTcpSocket m_socket;
    QTimer m_deadline;
    QByteArray m_unsent;
    qsizetype m_unsentPos = 0;
    bool m_ended = false;
};

} // namespace

bool TcpExchange::run(const ServerAddress& server, Conversation& conversation)
{
    if (!server.isUsable() || !conversation.canStart())
        return false;
    Exchange exchange(server, conversation);
    exchange.run();
    return conversation.succeeded();
}
