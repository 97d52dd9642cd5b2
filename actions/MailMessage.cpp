#include "actions/MailMessage.h"

#include "actions/NetServerSettings.h"
#include "actions/NetWork.h"
#include "net/HostName.h"
#include "net/MailComposer.h"
#include "net/SmtpConversation.h"
#include "settings/MailPasswords.h"
#include "settings/Settings.h"

#include <QSysInfo>

void MailMessage::start(NetWork& work, const Settings& settings, SecretStore* secrets, const QString& EvMMAddress,
    const QString& EvMMSubj, const QString& EvMMBody, const QDateTime& now, std::function<void(const NetOutcome&)> done)
{
    MailPasswords::fetch(MailPasswords::Which::Smtp, settings, secrets, &work,
        NetServerSettings::timeoutMs(settings.Timeout),
        [&work, settings = Settings(settings), EvMMAddress, EvMMSubj, EvMMBody, now, done = std::move(done)](
            const QString& password, const QString& failure) mutable {
            if (!failure.isEmpty()) {
                work.startFailed(failure, std::move(done));
                return;
            }
            settings.SmtpPas = password;
            send(work, settings, EvMMAddress, EvMMSubj, EvMMBody, now, std::move(done));
        });
}

void MailMessage::send(NetWork& work, const Settings& settings, const QString& EvMMAddress, const QString& EvMMSubj,
    const QString& EvMMBody, const QDateTime& now, std::function<void(const NetOutcome&)> done)
{
    const QByteArray host = HostName::fullyQualified();
    const QString idHost = host.isEmpty() ? QSysInfo::machineHostName() : QString::fromLatin1(host);
    const std::optional<QByteArray> message =
        MailComposer::compose({settings.ReturnAddress, EvMMAddress, EvMMSubj, EvMMBody, now, idHost});
    if (!message) {
        work.startFailed(QStringLiteral("a line break in the return address, recipient or subject"), std::move(done));
        return;
    }
    const QByteArray recipient = MailComposer::recipientOf(EvMMAddress).toUtf8();
    auto conversation = std::make_unique<SmtpConversation>(host, settings.ReturnAddress.toUtf8(), recipient, *message);
    NetServerSettings::secure(*conversation, settings);
    work.start(NetServerSettings::smtp(settings), std::move(conversation), std::move(done));
}
