#include "net/TimeClient.h"

#include "net/TcpExchange.h"
#include "net/TimeConversation.h"

std::optional<QDateTime> TimeClient::serverTime() const
{
    TimeConversation conversation;
    if (!TcpExchange::run(m_server, conversation).ok)
        return std::nullopt;
    return TimeConversation::toDateTime(conversation.seconds());
}
