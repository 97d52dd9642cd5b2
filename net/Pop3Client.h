#pragma once

#include "net/ServerAddress.h"

#include <QString>

#include <optional>

// Asks a POP3 server how many messages a mailbox holds (Pop3Conversation over
// TcpExchange), waiting for the answer in a local event loop: for callers
// that may wait. The actions run the conversation beside the schedule.
class Pop3Client {
public:
    explicit Pop3Client(ServerAddress server)
        : m_server(std::move(server))
    {
    }

    // The count, or nothing when the check failed for any reason: no user
    // name or password, no connection, a refused log-in, a lost connection.
    std::optional<qint32> messageCount(const QString& user, const QString& password) const;

private:
    ServerAddress m_server;
};
