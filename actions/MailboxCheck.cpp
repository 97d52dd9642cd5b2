#include "actions/MailboxCheck.h"

#include "actions/NetServerSettings.h"
#include "actions/NetWork.h"
#include "net/Pop3Conversation.h"
#include "settings/Settings.h"

void MailboxCheck::start(NetWork& work, const Settings& settings, Done done)
{
    auto conversation = NetServerSettings::pop3Conversation(settings);
    const Pop3Conversation* pop3 = conversation.get(); // the work keeps it until done
    work.start(NetServerSettings::pop3(settings), std::move(conversation),
        [pop3, done = std::move(done)](const NetOutcome& outcome) {
            done(outcome.ok ? pop3->messageCount() : 0, outcome);
        });
}
