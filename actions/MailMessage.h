#pragma once

#include <QDateTime>
#include <QString>

struct Settings;

// The network work of a mail-message event: one plain-text message from
// ReturnAddress to the event's address, through SMTPServer:SMTPPort, with
// User as the HELO name.
class MailMessage {
public:
    // True when the server accepted the message. Nothing is sent, and no
    // connection made, when a value would carry a line break into the
    // conversation or the header. Failures leave only a line on standard
    // error. `now` dates the message.
    static bool send(const Settings& settings, const QString& EvMMAddress, const QString& EvMMSubj,
        const QString& EvMMBody, const QDateTime& now);
};
