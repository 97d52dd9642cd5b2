#pragma once

#include "net/NetOutcome.h"
#include "net/ServerAddress.h"

#include <QObject>
#include <QSslCertificate>
#include <QSslConfiguration>

#include <memory>

class Conversation;

// Runs a conversation over a TCP connection beside everything else the
// program does: start() returns at once and finished() follows when the
// conversation is over, so no other work ever waits for a server.
//
// Every wait has an end: the connection must be made within the server's
// time-out (the socket's own shorter limit on an attempt does not cut it
// short), and each reply must arrive within the same time-out after the
// last bytes sent; a closed connection ends the wait at once. The socket is
// closed as soon as the conversation is over.
//
// TLS (QSslSocket) begins with the first byte for ServerSecurity::Tls, or
// when the conversation asks for it. The certificate must be valid for the
// host name or address given, by an authority the system trusts, unless
// the server's trusted fingerprint names exactly this certificate; a
// trusted fingerprint that does not match always fails. A handshake that
// stalls is bounded by the same time-out.
class TcpExchange : public QObject {
    Q_OBJECT
public:
    // conversation must outlive the exchange.
    TcpExchange(ServerAddress server, Conversation& conversation, QObject* parent = nullptr);
    ~TcpExchange() override;

    // Begins the conversation. finished() is never emitted from inside
    // start(), not even when no connection can be attempted.
    void start();
    // Ends the conversation at once, as failed; finished() does not follow.
    void abort();

    bool isOver() const;
    // Meaningful once finished() has been emitted.
    const NetOutcome& outcome() const;
    // The certificate the server showed, once TLS began; null before.
    QSslCertificate peerCertificate() const;

    // 64 lowercase hex digits: the SHA-256 of the certificate's DER form.
    static QString fingerprintOf(const QSslCertificate& certificate);
    // What every TLS connection verifies against: the system's
    // authorities, plus the file that KALVEX_TEST_CA_FILE names (tests).
    static QSslConfiguration tlsConfiguration();

    // Runs the conversation and waits for its end in a local event loop,
    // which also ends when the application quits.
    static NetOutcome run(const ServerAddress& server, Conversation& conversation);

signals:
    // The conversation is over. A receiver must not delete the exchange
    // directly (deleteLater() is fine).
    void finished();

private:
    class Private;
    std::unique_ptr<Private> d;
};
