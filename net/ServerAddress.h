#pragma once

#include <QString>

// How a connection is protected. The values are those stored in the hive.
enum class ServerSecurity {
    None = 0, // in the clear
    StartTls = 1, // in the clear until the protocol's own switch (POP3 STLS, SMTP STARTTLS)
    Tls = 2, // TLS from the first byte (POP3S, SMTPS)
};

// Where a client finds its server, and how long it waits: for the connection
// to be made, and then for each reply.
struct ServerAddress {
    ServerAddress() = default;
    ServerAddress(QString host_, int port_, int timeoutMs_, ServerSecurity security_ = ServerSecurity::None,
        QString trustedSha256_ = {})
        : host(std::move(host_))
        , port(port_)
        , timeoutMs(timeoutMs_)
        , security(security_)
        , trustedSha256(std::move(trustedSha256_))
    {
    }

    QString host;
    int port = 0;
    int timeoutMs = 0;
    ServerSecurity security = ServerSecurity::None;
    // The SHA-256 fingerprint (64 lowercase hex digits) of a certificate the
    // user trusts for this server although no authority vouches for it;
    // empty for none. When set, the server must show exactly this one.
    QString trustedSha256;

    // Something a connection can be attempted to.
    bool isUsable() const { return !host.isEmpty() && port > 0 && port <= 65535 && timeoutMs > 0; }
};
