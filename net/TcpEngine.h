#pragma once

#include "net/NetOutcome.h"
#include "net/ServerAddress.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

class Conversation;

// What the program needs of the certificate a server showed: enough for
// the user to decide whether to trust it, and its fingerprint to bind the
// server to it.
struct PeerCertificate {
    QStringList subjectNames; // common names
    QStringList issuerNames;
    QDateTime effective;
    QDateTime expiry;
    QString sha256; // 64 lowercase hex digits of the DER form's SHA-256

    bool isNull() const { return sha256.isEmpty(); }
};

// The socket half of TcpExchange, which says what it does. It lives in a
// module of its own, loaded with the first connection: Qt Network and the
// Kerberos and proxy libraries under it took about 1.5 MiB of resident
// memory and 1,600 symbol relocations at every start-up while the program
// was linked with them, and most sessions never reach a server. Only Qt
// Core types cross the module's edge.
class TcpEngine {
public:
    virtual ~TcpEngine() = default;

    virtual void start() = 0;
    virtual void abort() = 0;
    virtual bool isOver() const = 0;
    virtual const NetOutcome& outcome() const = 0;
    virtual PeerCertificate peerCertificate() const = 0;
};

// The module's one entry point, "kvx_make_tcp_engine". finished is called
// once from the event loop when the conversation is over, never after
// abort() or the engine's end.
using MakeTcpEngine = TcpEngine* (*)(const ServerAddress& server, Conversation& conversation,
    std::function<void()> finished);
