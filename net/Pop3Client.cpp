#include "net/Pop3Client.h"

#include "net/Pop3Conversation.h"
#include "net/TcpExchange.h"

std::optional<qint32> Pop3Client::messageCount(const QString& user, const QString& password) const
{
    Pop3Conversation conversation(user, password);
    if (!TcpExchange::run(m_server, conversation).ok)
        return std::nullopt;
    return conversation.messageCount();
}
