#include "actions/NetServerSettings.h"

#include "net/Pop3Conversation.h"
#include "net/SmtpConversation.h"
#include "settings/Settings.h"

int NetServerSettings::timeoutMs(qint32 minutes)
{
    return qBound(1, minutes, 5) * 60000;
}

ServerSecurity NetServerSettings::security(qint32 stored)
{
    // A value the page never writes protects rather than falls back to the
    // clear.
    switch (stored) {
    case 0:
        return ServerSecurity::None;
    case 1:
        return ServerSecurity::StartTls;
    default:
        return ServerSecurity::Tls;
    }
}

ServerAddress NetServerSettings::pop3(const Settings& settings)
{
    return {settings.Server, settings.Port, timeoutMs(settings.Timeout), security(settings.Pop3Security),
        settings.Pop3CertSha256};
}

ServerAddress NetServerSettings::smtp(const Settings& settings)
{
    return {settings.SMTPServer, settings.SMTPPort, timeoutMs(settings.Timeout), security(settings.SmtpSecurity),
        settings.SmtpCertSha256};
}

std::unique_ptr<Pop3Conversation> NetServerSettings::pop3Conversation(const Settings& settings)
{
    return std::make_unique<Pop3Conversation>(settings.User, settings.Pas, security(settings.Pop3Security));
}

void NetServerSettings::secure(SmtpConversation& conversation, const Settings& settings)
{
    conversation.setSecurity(security(settings.SmtpSecurity));
    if (settings.SmtpAuth)
        conversation.setLogin(settings.SmtpUser.toUtf8(), settings.SmtpPas.toUtf8());
}

ServerAddress NetServerSettings::time(const Settings& settings)
{
    return {settings.SyncServer, settings.SyncPort, timeoutMs(settings.SyncTimeout)};
}
