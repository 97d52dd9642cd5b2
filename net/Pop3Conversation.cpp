#include "net/Pop3Conversation.h"

#include "net/NetOutcome.h"
#include "net/ProtocolText.h"

#include <limits>

Pop3Conversation::Pop3Conversation(const QString& user, const QString& password, ServerSecurity security)
    : m_user(user.toUtf8())
    , m_password(password.toUtf8())
    , m_security(security)
{
}

bool Pop3Conversation::canStart() const
{
    return !m_user.isEmpty() && !m_password.isEmpty() && ProtocolText::isOneLine(m_user)
        && ProtocolText::isOneLine(m_password);
}

QString Pop3Conversation::cannotStart() const
{
    if (m_user.isEmpty() || m_password.isEmpty())
        return QStringLiteral("no user name or password");
    return QStringLiteral("a line break in the user name or password");
}

bool Pop3Conversation::isGood(QByteArrayView reply)
{
    return ProtocolText::word(reply, 0).contains("+OK");
}

qint32 Pop3Conversation::countOf(QByteArrayView statReply)
{
    const QByteArrayView word = ProtocolText::word(statReply, 1);
    if (word.isEmpty() || word.size() > 10)
        return 0;
    qint64 count = 0;
    for (const char c : word) {
        if (c < '0' || c > '9')
            return 0;
        count = count * 10 + (c - '0');
    }
    return count > std::numeric_limits<qint32>::max() ? 0 : qint32(count);
}

void Pop3Conversation::onLine(const QByteArray& line)
{
    if (!isGood(line)) {
        if (m_step == Step::Quit)
            return finish();
        // Servers answer a wrong name at USER or only at PASS.
        if (m_step == Step::Stls)
            return fail(NetReason::noStartTls());
        const bool login = m_step == Step::User || m_step == Step::Pass;
        return fail(login ? QStringLiteral("login refused") : NetReason::refused(line));
    }
    switch (m_step) {
    case Step::Greeting:
        if (m_security == ServerSecurity::StartTls && !isSecure()) {
            send("STLS");
            m_step = Step::Stls;
            break;
        }
        logIn();
        break;
    case Step::Stls:
        startTls();
        break;
    case Step::User:
        send("PASS " + m_password);
        m_step = Step::Pass;
        break;
    case Step::Pass:
        send("STAT");
        m_step = Step::Stat;
        break;
    case Step::Stat:
        m_count = countOf(line);
        succeed();
        send("QUIT");
        m_step = Step::Quit;
        break;
    case Step::Quit:
        // Whatever the server answers to QUIT, the goal is already reached.
        finish();
        break;
    }
}

void Pop3Conversation::onTlsUp()
{
    logIn();
}

void Pop3Conversation::logIn()
{
    if (m_security != ServerSecurity::None && !isSecure())
        return fail(NetReason::notSecure());
    send("USER " + m_user);
    m_step = Step::User;
}
