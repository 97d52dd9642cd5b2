#pragma once

#include "net/ServerAddress.h"

struct Settings;

// Where the three network actions find their servers, from the settings, with
// the time-outs in milliseconds.
class NetServerSettings {
public:
    // A time-out of so many minutes; the Properties dialog offers 1 to 5, and
    // a hand-edited value outside them counts as the nearest of them.
    static int timeoutMs(qint32 minutes);

    static ServerAddress pop3(const Settings& settings); // Server, Port, Timeout
    static ServerAddress smtp(const Settings& settings); // SMTPServer, SMTPPort, Timeout
    static ServerAddress time(const Settings& settings); // SyncServer, SyncPort, SyncTimeout
};
