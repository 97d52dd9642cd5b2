#pragma once

#include "net/ServerAddress.h"

#include <QDateTime>

#include <optional>

// Reads the time from an RFC 868 time server (TimeConversation over
// TcpExchange), waiting for the answer in a local event loop: for callers
// that may wait. The actions run the conversation beside the schedule.
class TimeClient {
public:
    explicit TimeClient(ServerAddress server)
        : m_server(std::move(server))
    {
    }

    // The server's time as an instant (UTC), or nothing when it gave none.
    std::optional<QDateTime> serverTime() const;

private:
    ServerAddress m_server;
};
