#include "actions/MailboxCheck.h"

#include "actions/NetServerSettings.h"
#include "actions/NetWork.h"
#include "net/Pop3Conversation.h"
#include "settings/MailPasswords.h"
#include "settings/Settings.h"

void MailboxCheck::start(NetWork& work, const Settings& settings, SecretStore* secrets, Done done)
{
    // The settings are copied: the password may arrive after they changed.
    MailPasswords::fetch(MailPasswords::Which::Pop3, settings, secrets, &work,
        NetServerSettings::timeoutMs(settings.Timeout),
        [&work, settings = Settings(settings), done = std::move(done)](
            const QString& password, const QString& failure) mutable {
            if (!failure.isEmpty()) {
                work.startFailed(failure, [done = std::move(done)](const NetOutcome& outcome) { done(0, outcome); });
                return;
            }
            settings.Pas = password;
            auto conversation = NetServerSettings::pop3Conversation(settings);
            const Pop3Conversation* pop3 = conversation.get(); // the work keeps it until done
            work.start(NetServerSettings::pop3(settings), std::move(conversation),
                [pop3, done = std::move(done)](const NetOutcome& outcome) {
                    done(outcome.ok ? pop3->messageCount() : 0, outcome);
                });
        });
}
