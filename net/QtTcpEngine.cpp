// The module that holds everything of the program that needs Qt Network
// (net/TcpEngine.h says why it is one).
#include "net/TcpEngine.h"

#include "net/Conversation.h"

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>

namespace {

// Bytes taken from the socket at a time; the socket buffers no more than
// this, so a flooding server cannot make it grow.
constexpr qint64 kChunk = 64 * 1024;

// The certificate faults that the user's trust in exactly this certificate
// answers: nobody vouches for it, or it names another host. An expired or
// otherwise broken certificate fails even then.
bool isAnsweredByTrust(QSslError::SslError error)
{
    switch (error) {
    case QSslError::SelfSignedCertificate:
    case QSslError::SelfSignedCertificateInChain:
    case QSslError::UnableToGetLocalIssuerCertificate:
    case QSslError::UnableToGetIssuerCertificate:
    case QSslError::UnableToVerifyFirstCertificate:
    case QSslError::CertificateUntrusted:
    case QSslError::HostNameMismatch:
        return true;
    default:
        return false;
    }
}

QString fingerprintOf(const QSslCertificate& certificate)
{
    return QString::fromLatin1(certificate.digest(QCryptographicHash::Sha256).toHex());
}

// What every TLS connection verifies against: the system's authorities,
// plus the file that KALVEX_TEST_CA_FILE names (tests).
QSslConfiguration tlsConfiguration()
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    // The tests' own authority, added to the system's: verification stays on.
    const QString extra = qEnvironmentVariable("KALVEX_TEST_CA_FILE");
    if (!extra.isEmpty())
        config.addCaCertificates(extra);
    return config;
}

class QtTcpEngine final : public TcpEngine {
public:
    QtTcpEngine(ServerAddress server, Conversation& conversation, std::function<void()> finished)
        : m_server(std::move(server))
        , m_conversation(conversation)
        , m_finished(std::move(finished))
    {
        m_socket.setReadBufferSize(kChunk);
        m_deadline.setSingleShot(true);
        // A coarse timer may end a wait of minutes seconds early.
        m_deadline.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_deadline, &QTimer::timeout, &m_context, [this] { end(NetReason::timedOut()); });
        QObject::connect(&m_socket, &QTcpSocket::connected, &m_context, [this] {
            m_connected = true;
            m_deadline.start(m_server.timeoutMs);
            m_conversation.connectedFrom(m_socket.localAddress().toString());
        });
        QObject::connect(&m_socket, &QTcpSocket::readyRead, &m_context, [this] { drain(); });
        QObject::connect(&m_socket, &QTcpSocket::bytesWritten, &m_context, [this] {
            m_deadline.start(m_server.timeoutMs);
            pump();
        });
        QObject::connect(&m_socket, &QTcpSocket::disconnected, &m_context, [this] { peerClosed(); });
        QObject::connect(&m_socket, &QTcpSocket::errorOccurred, &m_context,
            [this](QAbstractSocket::SocketError error) { socketError(error); });
        QObject::connect(&m_socket, &QSslSocket::sslErrors, &m_context,
            [this](const QList<QSslError>& errors) { certificateErrors(errors); });
        QObject::connect(&m_socket, &QSslSocket::encrypted, &m_context, [this] { secured(); });
    }

    ~QtTcpEngine() override { abort(); }

    bool isOver() const override { return m_ended; }
    const NetOutcome& outcome() const override { return m_outcome; }

    PeerCertificate peerCertificate() const override
    {
        if (m_peerCertificate.isNull())
            return {};
        return {m_peerCertificate.subjectInfo(QSslCertificate::CommonName),
            m_peerCertificate.issuerInfo(QSslCertificate::CommonName), m_peerCertificate.effectiveDate(),
            m_peerCertificate.expiryDate(), fingerprintOf(m_peerCertificate)};
    }

    void start() override
    {
        if (m_started)
            return;
        m_started = true;
        if (!m_server.isUsable())
            return end(NetReason::noServer());
        if (!m_conversation.canStart())
            return end(m_conversation.cannotStart());
        m_deadline.start(m_server.timeoutMs);
        m_socket.setSslConfiguration(tlsConfiguration());
        m_socket.setPeerVerifyName(m_server.host);
        connectNow();
    }

    void abort() override
    {
        m_aborted = true;
        if (!m_ended)
            end(NetReason::timedOut());
    }

private:
    void connectNow()
    {
        if (m_server.security == ServerSecurity::Tls)
            m_socket.connectToHostEncrypted(m_server.host, quint16(m_server.port), m_server.host);
        else
            m_socket.connectToHost(m_server.host, quint16(m_server.port));
    }

    void startTls()
    {
        // Plain bytes that came after the reply that lets TLS begin would
        // be read as if protected.
        if (m_socket.bytesAvailable() > 0)
            return end(NetReason::garbled());
        m_socket.startClientEncryption();
    }

    void certificateErrors(const QList<QSslError>& errors)
    {
        m_peerCertificate = m_socket.peerCertificate();
        const bool trusted = !m_server.trustedSha256.isEmpty()
            && fingerprintOf(m_peerCertificate) == m_server.trustedSha256;
        QList<QSslError> faults;
        for (const QSslError& error : errors) {
            if (!trusted || !isAnsweredByTrust(error.error()))
                faults.append(error);
        }
        if (faults.isEmpty()) {
            m_socket.ignoreSslErrors(errors);
            return;
        }
        // The socket ends the handshake after this; the reason is kept for
        // the failure line.
        m_tlsFailure = !m_server.trustedSha256.isEmpty() && !trusted && isAnsweredByTrust(faults.first().error())
            ? certificateChanged()
            : QStringLiteral("certificate refused: ") + faults.first().errorString();
    }

    void secured()
    {
        m_peerCertificate = m_socket.peerCertificate();
        // A trusted fingerprint binds this server to that one certificate,
        // even when an authority vouches for another.
        if (!m_server.trustedSha256.isEmpty() && fingerprintOf(m_peerCertificate) != m_server.trustedSha256)
            return end(certificateChanged());
        const QByteArray out = m_conversation.secured();
        if (!out.isEmpty()) {
            m_unsent = out;
            m_unsentPos = 0;
            pump();
            m_deadline.start(m_server.timeoutMs);
        }
    }

    static QString certificateChanged()
    {
        return QStringLiteral("certificate refused: not the one trusted for this server");
    }

    void drain()
    {
        while (!m_ended && m_socket.bytesAvailable() > 0) {
            const QByteArray out = m_conversation.received(m_socket.read(kChunk));
            if (m_conversation.isOver())
                return end();
            if (m_conversation.wantsTls())
                return startTls();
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
        if (!m_tlsFailure.isEmpty())
            return end(m_tlsFailure);
        if (error == QAbstractSocket::SslHandshakeFailedError || error == QAbstractSocket::SslInternalError
            || error == QAbstractSocket::SslInvalidUserDataError)
            return end(QStringLiteral("secure connection failed: ") + m_socket.errorString());
        if (error == QAbstractSocket::RemoteHostClosedError)
            return peerClosed();
        if (m_connected)
            return end(NetReason::closed());
        // The socket gives up on an attempt after 30 s of its own, and the
        // system after its SYN retries; the user's time-out may be longer.
        if (error == QAbstractSocket::SocketTimeoutError && m_deadline.isActive()) {
            QTimer::singleShot(0, &m_context, [this] {
                if (m_ended)
                    return;
                m_socket.abort();
                connectNow();
            });
            return;
        }
        end(error == QAbstractSocket::HostNotFoundError ? QStringLiteral("server not found") : NetReason::notReachable());
    }

    void peerClosed()
    {
        if (!m_tlsFailure.isEmpty())
            return end(m_tlsFailure);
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
        QObject::disconnect(&m_socket, nullptr, &m_context, nullptr);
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
            &m_context,
            [this] {
                if (!m_aborted)
                    m_finished();
            },
            Qt::QueuedConnection);
    }

    ServerAddress m_server;
    Conversation& m_conversation;
    std::function<void()> m_finished;
    // Declared first of the Qt objects so that it goes last: queued calls
    // and socket signals die with it.
    QObject m_context;
    QSslSocket m_socket;
    QSslCertificate m_peerCertificate;
    QString m_tlsFailure;
    QTimer m_deadline;
    QByteArray m_unsent;
    qsizetype m_unsentPos = 0;
    NetOutcome m_outcome;
    bool m_started = false;
    bool m_connected = false;
    bool m_ended = false;
    bool m_aborted = false;

};

} // namespace

extern "C" Q_DECL_EXPORT TcpEngine* kvx_make_tcp_engine(
    const ServerAddress& server, Conversation& conversation, std::function<void()> finished)
{
    return new QtTcpEngine(server, conversation, std::move(finished));
}
