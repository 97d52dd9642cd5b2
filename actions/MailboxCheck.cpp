#include "actions/MailboxCheck.h"

#include "actions/NetServerSettings.h"
#include "net/Pop3Client.h"
#include "settings/Settings.h"

qint32 MailboxCheck::newMessageCount(const Settings& settings)
{
    const std::optional<qint32> count =
        Pop3Client(NetServerSettings::pop3(settings)).messageCount(settings.User, settings.Pas);
    if (!count) {
        qWarning("Kalvex!: the mailbox check failed");
        return 0;
    }
    return *count;
}
