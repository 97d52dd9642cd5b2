#pragma once

#include <QString>

// Where a client finds its server, and how long it waits: for the connection
// to be made, and then for each reply.
struct ServerAddress {
    QString host;
    int port = 0;
    int timeoutMs = 0;

    // Something a connection can be attempted to.
    bool isUsable() const { return !host.isEmpty() && port > 0 && port <= 65535 && timeoutMs > 0; }
};
