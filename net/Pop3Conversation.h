#pragma once

#include "net/LineConversation.h"
#include "net/ServerAddress.h"

#include <QString>

// The mailbox check of RFC 1939: log in with USER and PASS, ask STAT for the
// number of messages, say QUIT. Nothing is read or deleted.
//
// With STARTTLS, the greeting is answered with STLS (RFC 2595, 4) and the
// log-in waits for TLS; a server that refuses STLS gets nothing more. With
// any security but None, USER and PASS go out only once the connection is
// secure.
//
// A reply is good when its first word contains "+OK"; any other reply before
// STAT has answered ends the conversation without a count (a refused USER or
// PASS is a refused log-in). Once STAT has answered, the count stands
// whatever QUIT brings.
class Pop3Conversation final : public LineConversation {
public:
    Pop3Conversation(const QString& user, const QString& password, ServerSecurity security = ServerSecurity::None);

    // Both must be given, and neither may carry a line break into the
    // conversation.
    bool canStart() const override;
    QString cannotStart() const override;
    // The number of messages, once succeeded().
    qint32 messageCount() const { return m_count; }

    static bool isGood(QByteArrayView reply);
    // The second word of a STAT reply when it is a whole number from 0 to
    // 2^31 - 1; anything else counts as 0.
    static qint32 countOf(QByteArrayView statReply);

private:
    enum class Step { Greeting, Stls, User, Pass, Stat, Quit };

    void onLine(const QByteArray& line) override;
    void onTlsUp() override;
    void logIn();

    QByteArray m_user;
    QByteArray m_password;
    ServerSecurity m_security;
    Step m_step = Step::Greeting;
    qint32 m_count = 0;
};
