#pragma once

#include "net/NetOutcome.h"

#include <QDateTime>
#include <QString>

#include <functional>

class NetWork;
class SecretStore;
struct Settings;

// The network work of a mail-message event: one plain-text message from
// ReturnAddress to the event's address, through SMTPServer:SMTPPort. The
// greeting names this computer by its fully qualified name, else by the
// address of its end of the connection. With SmtpAuth on, a password kept
// in the secret store is read first, without waiting for it.
class MailMessage {
public:
    // Starts sending on work; done follows when the server has accepted the
    // message (ok) or the sending failed. Nothing is sent, and no
    // connection made, when a value would carry a line break into the
    // conversation or the header, or when the password cannot be read.
    // `now` dates the message. secrets: none, the password in memory is the
    // only one.
    static void start(NetWork& work, const Settings& settings, SecretStore* secrets, const QString& EvMMAddress,
        const QString& EvMMSubj, const QString& EvMMBody, const QDateTime& now,
        std::function<void(const NetOutcome&)> done);

private:
    static void send(NetWork& work, const Settings& settings, const QString& EvMMAddress, const QString& EvMMSubj,
        const QString& EvMMBody, const QDateTime& now, std::function<void(const NetOutcome&)> done);
};
