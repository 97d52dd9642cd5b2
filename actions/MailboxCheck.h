#pragma once

#include <QtGlobal>

struct Settings;

// The network work of a mailbox check: how many messages the POP3 mailbox of
// User and Pas on Server:Port holds.
class MailboxCheck {
public:
    // The count, or 0 when the check failed for any reason (no user name or
    // password, no server, a refused log-in, a lost connection); failures
    // leave only a line on standard error.
    static qint32 newMessageCount(const Settings& settings);
};
