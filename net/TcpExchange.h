#pragma once

#include "net/NetOutcome.h"
#include "net/ServerAddress.h"
#include "net/TcpEngine.h"

#include <QObject>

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
// TLS begins with the first byte for ServerSecurity::Tls, or
// when the conversation asks for it. The certificate must be valid for the
// host name or address given, by an authority the system trusts, unless
// the server's trusted fingerprint names exactly this certificate; a
// trusted fingerprint that does not match always fails. A handshake that
// stalls is bounded by the same time-out.
//
// The socket work is done by a module loaded with the first exchange
// (TcpEngine.h); when it cannot be loaded, every exchange fails and says
// why.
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
    PeerCertificate peerCertificate() const;

    // Runs the conversation and waits for its end in a local event loop,
    // which also ends when the application quits.
    static NetOutcome run(const ServerAddress& server, Conversation& conversation);

signals:
    // The conversation is over. A receiver must not delete the exchange
    // directly (deleteLater() is fine).
    void finished();

private:
    std::unique_ptr<TcpEngine> m_engine; // none when the module cannot be loaded
    QString m_noEngine; // why
    NetOutcome m_outcome; // without an engine
    bool m_started = false;
    bool m_aborted = false;
};
