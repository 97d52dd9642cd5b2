#pragma once

#include "net/ServerAddress.h"

#include <QByteArray>
#include <QString>

// Hands one message to an SMTP server (SmtpConversation over TcpExchange).
// The wait runs a local event loop: for callers that may wait. The actions
// run the conversation beside the schedule.
class SmtpClient {
public:
    explicit SmtpClient(ServerAddress server)
        : m_server(std::move(server))
    {
    }

    // True once the server has accepted the message. An empty recipient sends
    // no RCPT TO. The message is ready for the wire (MailComposer).
    bool send(const QString& heloName, const QString& from, const QString& recipient, const QByteArray& message) const;

private:
    ServerAddress m_server;
};
