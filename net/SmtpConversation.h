#pragma once

#include "net/LineConversation.h"

// Sends one message over SMTP (RFC 5321): HELO, RSET, MAIL FROM, RCPT TO (only
// for a recipient), DATA, the message, QUIT. Every reply, of one line or
// many, is read through to its last line, whose code is judged:
//
//   greeting, RSET, MAIL, DATA, message   fail at 400 and above
//   HELO                                  fails at 300 and above
//   RCPT                                  never fails: a refused recipient
//                                         shows when DATA is refused
//   QUIT                                  the message is out already
//
// The message is given ready for the wire: CR LF line ends, dot-stuffed,
// ending with the line ".".
class SmtpConversation final : public LineConversation {
public:
    SmtpConversation(const QByteArray& heloName, const QByteArray& from, const QByteArray& recipient,
        const QByteArray& message);

    // No line break may reach a command.
    bool canStart() const override;

private:
    enum class Step { Greeting, Helo, Rset, Mail, Rcpt, Data, Message, Quit };

    void onLine(const QByteArray& line) override;
    void onReply(int code);
    void sendData();

    QByteArray m_heloName;
    QByteArray m_from;
    QByteArray m_recipient;
    QByteArray m_message;
    Step m_step = Step::Greeting;
};
