#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

// Builds the plain-text message that a mail-message event sends (RFC 5322
// with MIME), ready for the DATA step of SMTP: CR LF line ends, every line
// that begins with "." given another one (RFC 5321, 4.5.2), and the final
// line ".".
//
// The header lines are From, Date, Message-ID, To, Subject (left out when
// empty), X-Mailer, Mime-Version and Content-Type. A message in plain ASCII
// whose lines fit the 998-byte line limit goes out as it is, declared
// us-ascii. Otherwise the body is sent quoted-printable, declared utf-8 when
// the subject or body holds anything outside ASCII; such a subject, and a
// display name outside ASCII before the "<" of the To line, go as RFC 2047
// encoded words.
class MailComposer {
public:
    struct Mail {
        QString from; // the sender's address, without angle brackets
        QString to; // the To line as the user typed it
        QString subject;
        QString body; // line breaks of any kind
        QDateTime date; // local time with its offset from UTC
        QString host; // the right side of the Message-ID; "localhost" when empty
    };

    // The program's name and version, as the build gives it.
    static const char kMailer[];

    // Nothing when the sender, the To line or the subject holds a line break,
    // which would add header lines of its own.
    static std::optional<QByteArray> compose(const Mail& mail);

    // The address for RCPT TO: the text inside the first "<" ... ">", else
    // the text after the first ":" up to the next ":", else the whole text;
    // blanks around it dropped.
    static QString recipientOf(const QString& to);

    // "Sun, 13 Dec 2026 03:04:05 +0100" (RFC 5322, 3.3), in English whatever
    // the user's language.
    static QByteArray dateText(const QDateTime& date);

    // The To line's value: as typed when it is ASCII, else with the display
    // name before "<" (its quotes dropped) as encoded words.
    static QByteArray toText(const QString& to);

    // "<random.time@host>", different for every call.
    static QByteArray messageId(const QString& host, const QDateTime& date);
};
