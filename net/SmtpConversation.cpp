#include "net/SmtpConversation.h"

#include "net/ProtocolText.h"
#include "net/SmtpReplyLine.h"

SmtpConversation::SmtpConversation(const QByteArray& heloName, const QByteArray& from, const QByteArray& recipient,
    const QByteArray& message)
    : m_heloName(heloName)
    , m_from(from)
    , m_recipient(recipient)
    , m_message(message)
{
}

bool SmtpConversation::canStart() const
{
    return ProtocolText::isOneLine(m_heloName) && ProtocolText::isOneLine(m_from)
        && ProtocolText::isOneLine(m_recipient);
}

void SmtpConversation::onLine(const QByteArray& line)
{
    const std::optional<SmtpReplyLine> reply = SmtpReplyLine::parse(line);
    if (!reply) {
        finish();
        return;
    }
    if (!reply->continues)
        onReply(reply->code);
}

void SmtpConversation::onReply(int code)
{
    switch (m_step) {
    case Step::Greeting:
        if (code >= 400)
            return finish();
        send("HELO " + m_heloName);
        m_step = Step::Helo;
        break;
    case Step::Helo:
        if (code >= 300)
            return finish();
        send("RSET");
        m_step = Step::Rset;
        break;
    case Step::Rset:
        if (code >= 400)
            return finish();
        send("MAIL FROM:<" + m_from + ">");
        m_step = Step::Mail;
        break;
    case Step::Mail:
        if (code >= 400)
            return finish();
        if (m_recipient.isEmpty())
            return sendData();
        send("RCPT TO:<" + m_recipient + ">");
        m_step = Step::Rcpt;
        break;
    case Step::Rcpt:
        sendData();
        break;
    case Step::Data:
        if (code >= 400)
            return finish();
        sendRaw(m_message);
        m_step = Step::Message;
        break;
    case Step::Message:
        if (code >= 400)
            return finish();
        succeed();
        send("QUIT");
        m_step = Step::Quit;
        break;
    case Step::Quit:
        finish();
        break;
    }
}

void SmtpConversation::sendData()
{
    send("DATA");
    m_step = Step::Data;
}
