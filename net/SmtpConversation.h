#pragma once

#include "net/LineConversation.h"
#include "net/ServerAddress.h"

// Sends one message over SMTP (RFC 5321): EHLO (HELO when the server
// refuses EHLO), RSET, MAIL FROM, RCPT TO (only for a recipient), DATA, the
// message, QUIT. Every reply, of one line or many, is read through to its
// last line, whose code is judged:
//
//   greeting, RSET, MAIL, DATA, message   fail at 400 and above
//   EHLO                                  falls back to HELO at 500 and
//                                         above, fails at 400 to 499
//   HELO                                  fails at 300 and above
//   RCPT                                  never fails: a refused recipient
//                                         shows when DATA is refused
//   QUIT                                  the message is out already
//
// The greeting names the client (RFC 5321, 4.1.1.1): the host name given,
// else the address literal of this end of the connection.
//
// The message is given ready for the wire: CR LF line ends, dot-stuffed,
// ending with the line ".".
//
// With STARTTLS (RFC 3207) the EHLO reply must offer it, else the
// conversation ends there; once TLS is up, EHLO is said again and what the
// first reply offered is forgotten. With a log-in, AUTH PLAIN (RFC 4616),
// else AUTH LOGIN, follows the EHLO, only on a secure connection: with
// Security None the conversation does not start at all.
class SmtpConversation final : public LineConversation {
public:
    SmtpConversation(const QByteArray& heloName, const QByteArray& from, const QByteArray& recipient,
        const QByteArray& message);
    // Only greets and says QUIT: succeeds when the greeting is accepted.
    explicit SmtpConversation(const QByteArray& heloName);

    // Protection of the connection, and the log-in (none when user is
    // empty); both before the conversation starts.
    void setSecurity(ServerSecurity security) { m_security = security; }
    void setLogin(const QByteArray& user, const QByteArray& password);

    // No line break may reach a command, and no password the clear.
    bool canStart() const override;
    QString cannotStart() const override;
    void connectedFrom(const QString& localAddress) override;

    // "[127.0.0.1]", "[IPv6:::1]" (RFC 5321, 4.1.3).
    static QByteArray addressLiteral(const QString& address);

private:
    enum class Step {
        Greeting, Ehlo, Helo, StartTls, AuthLoginUser, AuthLoginPass, AuthDone,
        Rset, Mail, Rcpt, Data, Message, Quit
    };

    void onLine(const QByteArray& line) override;
    void onTlsUp() override;
    void onReply(int code, const QByteArray& line);
    void onAuthReply(int code, const QByteArray& line);
    void noteCapability(QByteArrayView text);
    void ehloDone();
    void logIn();
    void greeted();
    void sendData();
    void refuse(const QByteArray& line);

    QByteArray m_heloName;
    QByteArray m_from;
    QByteArray m_recipient;
    QByteArray m_message;
    QByteArray m_recipientRefusal; // RCPT's refusal, the reason when DATA fails
    QByteArray m_user;
    QByteArray m_password;
    ServerSecurity m_security = ServerSecurity::None;
    // What the last EHLO reply offered.
    bool m_offersStartTls = false;
    bool m_offersPlain = false;
    bool m_offersLogin = false;
    Step m_step = Step::Greeting;
    bool m_greetOnly = false;
};
