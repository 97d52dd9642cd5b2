#pragma once

#include "net/NetOutcome.h"

#include <QDateTime>
#include <QString>

#include <functional>

class NetWork;
struct Settings;

// The network work of a mail-message event: one plain-text message from
// ReturnAddress to the event's address, through SMTPServer:SMTPPort. The
// greeting names this computer by its fully qualified name, else by the
// address of its end of the connection.
class MailMessage {
public:
    // Starts sending on work; done follows when the server has accepted the
    // message (ok) or the sending failed. Nothing is sent, and no
    // connection made, when a value would carry a line break into the
    // conversation or the header. `now` dates the message.
    static void start(NetWork& work, const Settings& settings, const QString& EvMMAddress, const QString& EvMMSubj,
        const QString& EvMMBody, const QDateTime& now, std::function<void(const NetOutcome&)> done);
};
