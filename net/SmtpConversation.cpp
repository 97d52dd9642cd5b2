#include "net/SmtpConversation.h"

#include "net/NetOutcome.h"
#include "net/ProtocolText.h"
#include "net/SmtpReplyLine.h"

#include <QHostAddress>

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

bool SmtpConversation::canStart() const
{
    return ProtocolText::isOneLine(m_heloName) && ProtocolText::isOneLine(m_from)
        && ProtocolText::isOneLine(m_recipient);
}

QString SmtpConversation::cannotStart() const
{
    return QStringLiteral("a line break in the return address or recipient");
}

void SmtpConversation::connectedFrom(const QString& localAddress)
{
    if (m_heloName.isEmpty())
        m_heloName = addressLiteral(localAddress);
}

QByteArray SmtpConversation::addressLiteral(const QString& address)
{
    QHostAddress host(address);
    bool mapped = false;
    const quint32 v4 = host.toIPv4Address(&mapped);
    if (mapped)
        return "[" + QHostAddress(v4).toString().toLatin1() + "]";
    return "[IPv6:" + host.toString().toLatin1() + "]";
}

void SmtpConversation::onLine(const QByteArray& line)
{
    const std::optional<SmtpReplyLine> reply = SmtpReplyLine::parse(line);
    if (!reply)
        return fail(NetReason::garbled());
    if (!reply->continues)
        onReply(reply->code, line);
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
            send("HELO " + m_heloName);
            m_step = Step::Helo;
            break;
        }
        if (code >= 300)
            return refuse(line);
        greeted();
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
