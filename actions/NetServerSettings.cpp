#include "actions/NetServerSettings.h"

#include "settings/Settings.h"

int NetServerSettings::timeoutMs(qint32 minutes)
{
    return qBound(1, minutes, 5) * 60000;
}

ServerAddress NetServerSettings::pop3(const Settings& settings)
{
    return {settings.Server, settings.Port, timeoutMs(settings.Timeout)};
}

ServerAddress NetServerSettings::smtp(const Settings& settings)
{
    return {settings.SMTPServer, settings.SMTPPort, timeoutMs(settings.Timeout)};
}

ServerAddress NetServerSettings::time(const Settings& settings)
{
    return {settings.SyncServer, settings.SyncPort, timeoutMs(settings.SyncTimeout)};
}
