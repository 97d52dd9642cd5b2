#include "actions/MailMessage.h"

#include "actions/NetServerSettings.h"
#include "net/MailComposer.h"
#include "net/SmtpClient.h"
#include "settings/Settings.h"

bool MailMessage::send(const Settings& settings, const QString& EvMMAddress, const QString& EvMMSubj,
    const QString& EvMMBody, const QDateTime& now)
{
    const std::optional<QByteArray> message =
        MailComposer::compose({settings.ReturnAddress, EvMMAddress, EvMMSubj, EvMMBody, now});
    const bool sent = message
        && SmtpClient(NetServerSettings::smtp(settings))
               .send(settings.User, settings.ReturnAddress, MailComposer::recipientOf(EvMMAddress), *message);
    if (!sent)
        qWarning("Kalvex!: the mail message was not sent");
    return sent;
}
