#include "net/TcpExchange.h"

#include "net/Conversation.h"

#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>

namespace {

// Bytes taken from the socket at a time; the socket buffers no more than
// this, so a flooding server cannot make it grow.
constexpr qint64 kChunk = 64 * 1024;

} // namespace

class TcpExchange::Private {
public:
    Private(TcpExchange& q, ServerAddress server, Conversation& conversation)
        : m_q(q)
        , m_server(std::move(server))
        , m_conversation(conversation)
    {
        m_socket.setReadBufferSize(kChunk);
        m_deadline.setSingleShot(true);
        // A coarse timer may end a wait of minutes seconds early.
        m_deadline.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_deadline, &QTimer::timeout, &m_q, [this] { end(NetReason::timedOut()); });
        QObject::connect(&m_socket, &QTcpSocket::connected, &m_q, [this] {
            m_connected = true;
            m_deadline.start(m_server.timeoutMs);
            m_conversation.connectedFrom(m_socket.localAddress().toString());
        });
        QObject::connect(&m_socket, &QTcpSocket::readyRead, &m_q, [this] { drain(); });
        QObject::connect(&m_socket, &QTcpSocket::bytesWritten, &m_q, [this] {
            m_deadline.start(m_server.timeoutMs);
            pump();
        });
        QObject::connect(&m_socket, &QTcpSocket::disconnected, &m_q, [this] { peerClosed(); });
        QObject::connect(&m_socket, &QTcpSocket::errorOccurred, &m_q,
            [this](QAbstractSocket::SocketError error) { socketError(error); });
    }

    void start()
    {
        if (m_started)
            return;
        m_started = true;
        if (!m_server.isUsable())
            return end(NetReason::noServer());
        if (!m_conversation.canStart())
            return end(m_conversation.cannotStart());
        m_deadline.start(m_server.timeoutMs);
        m_socket.connectToHost(m_server.host, quint16(m_server.port));
    }

    void abort()
    {
        m_aborted = true;
        if (!m_ended)
            end(NetReason::timedOut());
    }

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

    void socketError(QAbstractSocket::SocketError error)
    {
        if (m_ended)
            return;
        if (error == QAbstractSocket::RemoteHostClosedError)
            return peerClosed();
        if (m_connected)
            return end(NetReason::closed());
        // The socket gives up on an attempt after 30 s of its own, and the
        // system after its SYN retries; the user's time-out may be longer.
        if (error == QAbstractSocket::SocketTimeoutError && m_deadline.isActive()) {
            QTimer::singleShot(0, &m_q, [this] {
                if (m_ended)
                    return;
                m_socket.abort();
                m_socket.connectToHost(m_server.host, quint16(m_server.port));
            });
            return;
        }
        end(error == QAbstractSocket::HostNotFoundError ? QStringLiteral("server not found") : NetReason::notReachable());
    }

    void peerClosed()
    {
        drain();
        if (m_ended)
            return;
        m_conversation.closed();
        end(m_conversation.succeeded() || !m_conversation.failure().isEmpty() ? QString() : NetReason::closed());
    }

    // The conversation's own word on how it went comes first; reason tells
    // why the exchange ended when the conversation has none.
    void end(const QString& reason = {})
    {
        if (m_ended)
            return;
        m_ended = true;
        m_deadline.stop();
        QObject::disconnect(&m_socket, nullptr, &m_q, nullptr);
        m_socket.abort();
        if (m_conversation.succeeded())
            m_outcome = NetOutcome::success();
        else if (!m_conversation.failure().isEmpty())
            m_outcome = NetOutcome::failed(m_conversation.failure());
        else
            m_outcome = NetOutcome::failed(reason.isEmpty() ? NetReason::garbled() : reason);
        // Never from inside start() or a socket signal: the receiver may
        // tear down what called it.
        QMetaObject::invokeMethod(
            &m_q,
            [this] {
                if (!m_aborted)
                    emit m_q.finished();
            },
            Qt::QueuedConnection);
    }

    TcpExchange& m_q;
    ServerAddress m_server;
    Conversation& m_conversation;
    QTcpSocket m_socket;
    QTimer m_deadline;
    QByteArray m_unsent;
    qsizetype m_unsentPos = 0;
    NetOutcome m_outcome;
    bool m_started = false;
    bool m_connected = false;
    bool m_ended = false;
    bool m_aborted = false;
};

TcpExchange::TcpExchange(ServerAddress server, Conversation& conversation, QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Private>(*this, std::move(server), conversation))
{
}

TcpExchange::~TcpExchange()
{
    d->abort();
}

void TcpExchange::start()
{
    d->start();
}

void TcpExchange::abort()
{
    d->abort();
}

bool TcpExchange::isOver() const
{
    return d->m_ended;
}

const NetOutcome& TcpExchange::outcome() const
{
    return d->m_outcome;
}

NetOutcome TcpExchange::run(const ServerAddress& server, Conversation& conversation)
{
    TcpExchange exchange(server, conversation);
    QEventLoop loop;
    bool done = false;
    QObject::connect(&exchange, &TcpExchange::finished, &loop, [&] {
        done = true;
        loop.quit();
    });
    exchange.start();
    if (!done)
        loop.exec();
    if (!done)
        exchange.abort(); // the application is quitting
    return exchange.outcome();
}
