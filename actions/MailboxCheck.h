#pragma once

#include "net/NetOutcome.h"

#include <QtGlobal>

#include <functional>

class NetWork;
class SecretStore;
struct Settings;

// The network work of a mailbox check: how many messages the POP3 mailbox of
// User and Pas on Server:Port holds. A password kept in the secret store is
// read first, without waiting for it: a password that cannot be read fails
// the check before any connection.
class MailboxCheck {
public:
    // count: 0 unless the check succeeded.
    using Done = std::function<void(qint32 count, const NetOutcome& outcome)>;

    // Starts the check on work; done follows when it has ended. secrets:
    // none, the password in memory is the only one.
    static void start(NetWork& work, const Settings& settings, SecretStore* secrets, Done done);
};
