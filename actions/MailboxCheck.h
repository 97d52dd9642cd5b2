#pragma once

#include "net/NetOutcome.h"

#include <QtGlobal>

#include <functional>

class NetWork;
struct Settings;

// The network work of a mailbox check: how many messages the POP3 mailbox of
// User and Pas on Server:Port holds.
class MailboxCheck {
public:
    // count: 0 unless the check succeeded.
    using Done = std::function<void(qint32 count, const NetOutcome& outcome)>;

    // Starts the check on work; done follows when it has ended.
    static void start(NetWork& work, const Settings& settings, Done done);
};
