#pragma once

#include "net/ServerAddress.h"

#include <memory>

class Pop3Conversation;
class SmtpConversation;
struct Settings;

// Where the three network actions find their servers, from the settings, with
// the time-outs in milliseconds.
class NetServerSettings {
public:
    // A time-out of so many minutes; the Properties dialog offers 1 to 5, and
    // a hand-edited value outside them counts as the nearest of them.
    static int timeoutMs(qint32 minutes);

    // Pop3Security and SmtpSecurity as stored: 0 None, 1 STARTTLS, 2 (and
    // any other value) SSL/TLS.
    static ServerSecurity security(qint32 stored);

    // Server, Port, Timeout, Pop3Security, Pop3CertSha256
    static ServerAddress pop3(const Settings& settings);
    // SMTPServer, SMTPPort, Timeout, SmtpSecurity, SmtpCertSha256
    static ServerAddress smtp(const Settings& settings);
    // The mailbox check's conversation: User, Pas, Pop3Security.
    static std::unique_ptr<Pop3Conversation> pop3Conversation(const Settings& settings);
    // SmtpSecurity, and SmtpUser and SmtpPas when SmtpAuth is on.
    static void secure(SmtpConversation& conversation, const Settings& settings);
    static ServerAddress time(const Settings& settings); // SyncServer, SyncPort, SyncTimeout
};
