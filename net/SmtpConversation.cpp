#include "net/SmtpConversation.h"

#include "net/NetOutcome.h"
#include "net/ProtocolText.h"
#include "net/SmtpReplyLine.h"

#include <arpa/inet.h>
#include <netinet/in.h>

SmtpConversation::SmtpConversation(const QByteArray& heloName, const QByteArray& from, const QByteArray& recipient,
    const QByteArray& message)
    : m_heloName(heloName)
    , m_from(from)
    , m_recipient(recipient)
    , m_message(message)
{
}

SmtpConversation::SmtpConversation(const QByteArray& heloName)
    : m_heloName(heloName)
    , m_greetOnly(true)
{
}

void SmtpConversation::setLogin(const QByteArray& user, const QByteArray& password)
{
    m_user = user;
    m_password = password;
}

bool SmtpConversation::canStart() const
{
    return ProtocolText::isOneLine(m_heloName) && ProtocolText::isOneLine(m_from)
        && ProtocolText::isOneLine(m_recipient) && ProtocolText::isOneLine(m_user)
        && ProtocolText::isOneLine(m_password) && (m_user.isEmpty() || m_security != ServerSecurity::None);
}

QString SmtpConversation::cannotStart() const
{
    if (!ProtocolText::isOneLine(m_user) || !ProtocolText::isOneLine(m_password))
        return QStringLiteral("a line break in the SMTP user name or password");
    if (!m_user.isEmpty() && m_security == ServerSecurity::None)
        return QStringLiteral("authentication needs a secure connection: choose STARTTLS or SSL/TLS");
    return QStringLiteral("a line break in the return address or recipient");
}

void SmtpConversation::connectedFrom(const QString& localAddress)
{
    if (m_heloName.isEmpty())
        m_heloName = addressLiteral(localAddress);
}

QByteArray SmtpConversation::addressLiteral(const QString& address)
{
    // A link-local address's zone ("%eth0") means nothing to the server.
    const QByteArray text = address.section(QLatin1Char('%'), 0, 0).toLatin1();
    in_addr v4 {};
    if (::inet_pton(AF_INET, text.constData(), &v4) == 1)
        return "[" + text + "]";
    in6_addr v6 {};
    if (::inet_pton(AF_INET6, text.constData(), &v6) != 1)
        return "[IPv6:" + text + "]";
    char out[INET6_ADDRSTRLEN] = {};
    if (IN6_IS_ADDR_V4MAPPED(&v6)) {
        ::inet_ntop(AF_INET, &v6.s6_addr[12], out, sizeof out);
        return "[" + QByteArray(out) + "]";
    }
    ::inet_ntop(AF_INET6, &v6, out, sizeof out);
    return "[IPv6:" + QByteArray(out) + "]";
}

void SmtpConversation::onLine(const QByteArray& line)
{
    const std::optional<SmtpReplyLine> reply = SmtpReplyLine::parse(line);
    if (!reply)
        return fail(NetReason::garbled());
    if (m_step == Step::Ehlo && reply->code < 300)
        noteCapability(QByteArrayView(line).sliced(qMin<qsizetype>(4, line.size())));
    if (!reply->continues)
        onReply(reply->code, line);
}

// Each line of an EHLO reply after the first names an extension
// (RFC 5321, 4.1.1.1); the first names the server and is read the same way
// without harm.
void SmtpConversation::noteCapability(QByteArrayView text)
{
    const QByteArray upper = text.toByteArray().toUpper();
    const QByteArrayView keyword = ProtocolText::word(upper, 0);
    if (keyword == "STARTTLS")
        m_offersStartTls = true;
    if (keyword != "AUTH")
        return;
    for (int i = 1; !ProtocolText::word(upper, i).isEmpty(); ++i) {
        const QByteArrayView mechanism = ProtocolText::word(upper, i);
        m_offersPlain |= mechanism == "PLAIN";
        m_offersLogin |= mechanism == "LOGIN";
    }
}

void SmtpConversation::onTlsUp()
{
    // What the server offered in the clear may have been forged.
    m_offersStartTls = m_offersPlain = m_offersLogin = false;
    send("EHLO " + m_heloName);
    m_step = Step::Ehlo;
}

void SmtpConversation::ehloDone()
{
    if (m_security == ServerSecurity::StartTls && !isSecure()) {
        if (!m_offersStartTls)
            return fail(NetReason::noStartTls());
        send("STARTTLS");
        m_step = Step::StartTls;
        return;
    }
    if (m_security != ServerSecurity::None && !isSecure())
        return fail(NetReason::notSecure());
    if (!m_user.isEmpty())
        return logIn();
    greeted();
}

void SmtpConversation::logIn()
{
    if (!isSecure())
        return fail(NetReason::notSecure());
    if (m_offersPlain) {
        send("AUTH PLAIN " + ('\0' + m_user + '\0' + m_password).toBase64());
        m_step = Step::AuthDone;
    } else if (m_offersLogin) {
        send("AUTH LOGIN");
        m_step = Step::AuthLoginUser;
    } else {
        fail(QStringLiteral("the server offers no AUTH PLAIN or LOGIN"));
    }
}

void SmtpConversation::onAuthReply(int code, const QByteArray& line)
{
    // 334 asks for the next item; 235 is success; anything else (535 wrong
    // name or password, 454 try later) ends the conversation.
    if (m_step == Step::AuthDone) {
        if (code != 235)
            return fail(QStringLiteral("login ") + NetReason::refused(line));
        return greeted();
    }
    if (code != 334)
        return fail(QStringLiteral("login ") + NetReason::refused(line));
    if (m_step == Step::AuthLoginUser) {
        send(m_user.toBase64());
        m_step = Step::AuthLoginPass;
    } else {
        send(m_password.toBase64());
        m_step = Step::AuthDone;
    }
}

void SmtpConversation::refuse(const QByteArray& line)
{
    fail(NetReason::refused(line));
}

void SmtpConversation::onReply(int code, const QByteArray& line)
{
    switch (m_step) {
    case Step::Greeting:
        if (code >= 400)
            return refuse(line);
        send("EHLO " + m_heloName);
        m_step = Step::Ehlo;
        break;
    case Step::Ehlo:
        if (code >= 500) {
            // HELO offers no extensions: no STARTTLS and no AUTH.
            if ((m_security == ServerSecurity::StartTls && !isSecure()) || !m_user.isEmpty())
                return ehloDone();
            send("HELO " + m_heloName);
            m_step = Step::Helo;
            break;
        }
        if (code >= 300)
            return refuse(line);
        ehloDone();
        break;
    case Step::StartTls:
        if (code != 220)
            return fail(QStringLiteral("STARTTLS ") + NetReason::refused(line));
        startTls();
        break;
    case Step::AuthLoginUser:
    case Step::AuthLoginPass:
    case Step::AuthDone:
        onAuthReply(code, line);
        break;
    case Step::Helo:
        if (code >= 300)
            return refuse(line);
        greeted();
        break;
    case Step::Rset:
        if (code >= 400)
            return refuse(line);
        send("MAIL FROM:<" + m_from + ">");
        m_step = Step::Mail;
        break;
    case Step::Mail:
        if (code >= 400)
            return refuse(line);
        if (m_recipient.isEmpty())
            return sendData();
        send("RCPT TO:<" + m_recipient + ">");
        m_step = Step::Rcpt;
        break;
    case Step::Rcpt:
        if (code >= 400)
            m_recipientRefusal = line;
        sendData();
        break;
    case Step::Data:
        if (code >= 400)
            return refuse(m_recipientRefusal.isEmpty() ? line : m_recipientRefusal);
        sendRaw(m_message);
        m_step = Step::Message;
        break;
    case Step::Message:
        if (code >= 400)
            return refuse(line);
        succeed();
        send("QUIT");
        m_step = Step::Quit;
        break;
    case Step::Quit:
        finish();
        break;
    }
}

void SmtpConversation::greeted()
{
    if (m_greetOnly) {
        succeed();
        send("QUIT");
        m_step = Step::Quit;
        return;
    }
    send("RSET");
    m_step = Step::Rset;
}

void SmtpConversation::sendData()
{
    send("DATA");
    m_step = Step::Data;
}
