#include "net/SmtpClient.h"

#include "net/SmtpConversation.h"
#include "net/TcpExchange.h"

bool SmtpClient::send(const QString& heloName, const QString& from, const QString& recipient,
    const QByteArray& message) const
{
    SmtpConversation conversation(heloName.toUtf8(), from.toUtf8(), recipient.toUtf8(), message);
    return TcpExchange::run(m_server, conversation).ok;
}
