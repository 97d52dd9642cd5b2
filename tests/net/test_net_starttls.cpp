// TLS switches and log-ins of the mail conversations, on transcripts and
// against scripted servers that misbehave the ways real ones do not: a
// server that hides STARTTLS, sends garbage instead of a handshake, stalls,
// or slips lines in before the handshake.
#include "net/Pop3Conversation.h"
#include "net/SmtpConversation.h"
#include "net/TcpExchange.h"
#include "tests/common/ScriptedServer.h"
#include "tests/common/TestApplication.h"
#include "tests/net/Transcript.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

const QByteArray kStarttlsMessage = "Subject: hi\r\n\r\nbody\r\n.\r\n";

SmtpConversation smtp(ServerSecurity security, const QByteArray& user = {}, const QByteArray& password = {})
{
    SmtpConversation conversation("client.test", "alice@example.test", "bob@smtp.test", kStarttlsMessage);
    conversation.setSecurity(security);
    conversation.setLogin(user, password);
    return conversation;
}

TEST(StartTls, SmtpSwitchesThenGreetsAgainAndForgetsWhatTheClearOffered)
{
    SmtpConversation conversation = smtp(ServerSecurity::StartTls, "alice", "alicepw");
    // Before TLS the server offers AUTH; after it, only LOGIN: PLAIN seen in
    // the clear must not be used.
    const std::vector<Turn> clear = {
        {"220 smtp.test ESMTP\r\n", "EHLO client.test\r\n"},
        {"250-smtp.test\r\n250-AUTH PLAIN LOGIN\r\n250 STARTTLS\r\n", "STARTTLS\r\n"},
        {"220 go ahead\r\n", ""},
    };
    ASSERT_EQ(playTurns(conversation, clear), clear.size());
    EXPECT_TRUE(conversation.wantsTls());
    EXPECT_EQ(conversation.secured(), "EHLO client.test\r\n");
    const std::vector<Turn> secure = {
        {"250-smtp.test\r\n250 AUTH LOGIN\r\n", "AUTH LOGIN\r\n"},
        {"334 VXNlcm5hbWU6\r\n", "YWxpY2U=\r\n"},
        {"334 UGFzc3dvcmQ6\r\n", "YWxpY2Vwdw==\r\n"},
        {"235 Authentication succeeded\r\n", "RSET\r\n"},
        {"250 OK\r\n", "MAIL FROM:<alice@example.test>\r\n"},
    };
    EXPECT_EQ(playTurns(conversation, secure), secure.size());
}

TEST(StartTls, SmtpPrefersAuthPlain)
{
    SmtpConversation conversation = smtp(ServerSecurity::Tls, "alice", "alicepw");
    ASSERT_EQ(conversation.secured(), "");
    const std::vector<Turn> turns = {
        {"220 smtp.test ESMTP\r\n", "EHLO client.test\r\n"},
        {"250-smtp.test\r\n250 AUTH LOGIN PLAIN\r\n", "AUTH PLAIN AGFsaWNlAGFsaWNlcHc=\r\n"},
        {"235 ok\r\n", "RSET\r\n"},
    };
    EXPECT_EQ(playTurns(conversation, turns), turns.size());
}

// Every way the switch or the log-in can go wrong ends the conversation at
// once, with nothing more sent and a reason for the user.
TEST(StartTls, RefusalsEndTheConversationWithTheirReason)
{
    const struct {
        const char* name;
        ServerSecurity security;
        QByteArray user;
        bool secureFirst;
        std::vector<Turn> turns;
        QString failure;
    } cases[] = {
        {"no STARTTLS offered", ServerSecurity::StartTls, "", false,
            {{"220 hi\r\n", "EHLO client.test\r\n"}, {"250-hi\r\n250 AUTH PLAIN\r\n", ""}},
            QStringLiteral("the server offers no STARTTLS")},
        {"EHLO refused", ServerSecurity::StartTls, "", false,
            {{"220 hi\r\n", "EHLO client.test\r\n"}, {"502 no\r\n", ""}}, QStringLiteral("the server offers no STARTTLS")},
        {"STARTTLS refused", ServerSecurity::StartTls, "", false,
            {{"220 hi\r\n", "EHLO client.test\r\n"}, {"250 STARTTLS\r\n", "STARTTLS\r\n"},
                {"454 TLS not available\r\n", ""}},
            QStringLiteral("STARTTLS refused: 454 TLS not available")},
        {"lines slipped in before the handshake", ServerSecurity::StartTls, "", false,
            {{"220 hi\r\n", "EHLO client.test\r\n"}, {"250 STARTTLS\r\n", "STARTTLS\r\n"},
                {"220 go\r\n250 AUTH PLAIN\r\n", ""}},
            QString()},
        {"no AUTH after TLS", ServerSecurity::Tls, "alice", true,
            {{"220 hi\r\n", "EHLO client.test\r\n"}, {"250 hi\r\n", ""}},
            QStringLiteral("the server offers no AUTH PLAIN or LOGIN")},
        {"535", ServerSecurity::Tls, "alice", true,
            {{"220 hi\r\n", "EHLO client.test\r\n"}, {"250 AUTH PLAIN\r\n", "AUTH PLAIN AGFsaWNlAHB3\r\n"},
                {"535 Incorrect authentication data\r\n", ""}},
            QStringLiteral("login refused: 535 Incorrect authentication data")},
        {"454", ServerSecurity::Tls, "alice", true,
            {{"220 hi\r\n", "EHLO client.test\r\n"}, {"250 AUTH LOGIN\r\n", "AUTH LOGIN\r\n"},
                {"454 Temporary authentication failure\r\n", ""}},
            QStringLiteral("login refused: 454 Temporary authentication failure")},
    };
    for (const auto& c : cases) {
        SmtpConversation conversation = smtp(c.security, c.user, "pw");
        if (c.secureFirst)
            conversation.secured();
        EXPECT_EQ(playTurns(conversation, c.turns), c.turns.size()) << c.name;
        EXPECT_TRUE(conversation.isOver()) << c.name;
        EXPECT_FALSE(conversation.succeeded()) << c.name;
        EXPECT_EQ(conversation.failure().toStdString(), c.failure.toStdString()) << c.name;
    }
}

TEST(StartTls, CredentialsNeverStartInTheClear)
{
    const struct {
        QByteArray user;
        QByteArray password;
        ServerSecurity security;
        QString reason;
    } cases[] = {
        {"alice", "pw", ServerSecurity::None,
            QStringLiteral("authentication needs a secure connection: choose STARTTLS or SSL/TLS")},
        {"alice\r\nRSET", "pw", ServerSecurity::Tls, QStringLiteral("a line break in the SMTP user name or password")},
        {"alice", "pw\n", ServerSecurity::StartTls, QStringLiteral("a line break in the SMTP user name or password")},
    };
    for (const auto& c : cases) {
        const SmtpConversation conversation = smtp(c.security, c.user, c.password);
        EXPECT_FALSE(conversation.canStart()) << c.user.constData();
        EXPECT_EQ(conversation.cannotStart(), c.reason);
    }
    EXPECT_TRUE(smtp(ServerSecurity::None).canStart()); // no log-in: as before
}

TEST(StartTls, Pop3AsksForStlsAndLogsInOnlyOnceSecure)
{
    Pop3Conversation pop3(QStringLiteral("alice"), QStringLiteral("alicepw"), ServerSecurity::StartTls);
    ASSERT_EQ(playTurns(pop3, {{"+OK ready\r\n", "STLS\r\n"}, {"+OK Begin TLS\r\n", ""}}), 2u);
    EXPECT_TRUE(pop3.wantsTls());
    EXPECT_EQ(pop3.secured(), "USER alice\r\n");

    Pop3Conversation refused(QStringLiteral("alice"), QStringLiteral("alicepw"), ServerSecurity::StartTls);
    ASSERT_EQ(playTurns(refused, {{"+OK ready\r\n", "STLS\r\n"}, {"-ERR unknown command\r\n", ""}}), 2u);
    EXPECT_EQ(refused.failure(), QStringLiteral("the server offers no STARTTLS"));

    // SSL/TLS: a greeting that arrives in the clear gets no user name.
    Pop3Conversation clear(QStringLiteral("alice"), QStringLiteral("alicepw"), ServerSecurity::Tls);
    ASSERT_EQ(playTurns(clear, {{"+OK ready\r\n", ""}}), 1u);
    EXPECT_EQ(clear.failure(), QStringLiteral("no secure connection"));
}

class StartTlsSockets : public ::testing::Test {
protected:
    void SetUp() override { ensureTestApplication<QCoreApplication>(); }

    static ServerAddress at(const ScriptedServer& server, ServerSecurity security, int timeoutMs = 5000)
    {
        return {QStringLiteral("127.0.0.1"), server.port(), timeoutMs, security, {}};
    }
};

// The server agrees to STARTTLS, then answers the handshake with plain
// lines, or not at all: the exchange ends with a reason, and neither the
// log-in nor the message goes out.
TEST_F(StartTlsSockets, GarbageOrSilenceInsteadOfAHandshakeSendsNothingMore)
{
    const struct {
        const char* name;
        QByteArray afterStartTls;
        int timeoutMs;
        QString failurePrefix;
    } cases[] = {
        {"garbage", "500 what?\r\n", 5000, QStringLiteral("secure connection failed: ")},
        {"stall", "", 700, QStringLiteral("timed out")},
    };
    for (const auto& c : cases) {
        auto switched = std::make_shared<bool>(false);
        ScriptedServer::Script script{"220 hi\r\n", [switched](const QByteArray& line) -> QByteArray {
                                   if (*switched)
                                       return {};
                                   if (line.startsWith("EHLO"))
                                       return "250-hi\r\n250-AUTH PLAIN\r\n250 STARTTLS\r\n";
                                   if (line == "STARTTLS") {
                                       *switched = true;
                                       return "220 go ahead\r\n";
                                   }
                                   return "250 OK\r\n";
                               }};
        script.onBytes = [&c, switched](const QByteArray&) { return *switched ? c.afterStartTls : QByteArray(); };
        ScriptedServer server(script);
        SmtpConversation conversation = smtp(ServerSecurity::StartTls, "alice", "alicepw");
        const NetOutcome outcome = TcpExchange::run(at(server, ServerSecurity::StartTls, c.timeoutMs), conversation);
        EXPECT_FALSE(outcome.ok) << c.name;
        EXPECT_TRUE(outcome.failure.startsWith(c.failurePrefix)) << c.name << ": " << outcome.failure.toStdString();
        EXPECT_TRUE(server.received().startsWith("EHLO client.test\r\nSTARTTLS\r\n")) << c.name;
        EXPECT_FALSE(server.received().contains("AUTH")) << c.name;
        EXPECT_FALSE(server.received().contains("MAIL")) << c.name;
    }
}

// A server that strips STARTTLS from its offer, or refuses STLS, gets no
// more than the greeting's answer.
TEST_F(StartTlsSockets, StrippedStartTlsEndsBeforeAnythingIsSent)
{
    ScriptedServer smtpServer({"220 hi\r\n", [](const QByteArray& line) -> QByteArray {
                                   return line.startsWith("EHLO") ? "250-hi\r\n250 AUTH PLAIN LOGIN\r\n" : "250 OK\r\n";
                               }});
    SmtpConversation conversation = smtp(ServerSecurity::StartTls, "alice", "alicepw");
    NetOutcome outcome = TcpExchange::run(at(smtpServer, ServerSecurity::StartTls), conversation);
    EXPECT_EQ(outcome.failure, QStringLiteral("the server offers no STARTTLS"));
    EXPECT_EQ(smtpServer.received(), "EHLO client.test\r\n");

    ScriptedServer pop3Server({"+OK ready\r\n", [](const QByteArray&) -> QByteArray { return "-ERR no\r\n"; }});
    Pop3Conversation pop3(QStringLiteral("alice"), QStringLiteral("alicepw"), ServerSecurity::StartTls);
    outcome = TcpExchange::run(at(pop3Server, ServerSecurity::StartTls), pop3);
    EXPECT_EQ(outcome.failure, QStringLiteral("the server offers no STARTTLS"));
    EXPECT_EQ(pop3Server.received(), "STLS\r\n");
}

// A plain server on a port chosen for SSL/TLS: the handshake fails, and the
// wait ends with it, not with the time-out.
TEST_F(StartTlsSockets, SslTlsToAPlainServerFailsAtTheHandshake)
{
    ScriptedServer server({"+OK ready\r\n", [](const QByteArray&) -> QByteArray { return "-ERR what\r\n"; }});
    Pop3Conversation pop3(QStringLiteral("alice"), QStringLiteral("alicepw"), ServerSecurity::Tls);
    const NetOutcome outcome = TcpExchange::run(at(server, ServerSecurity::Tls, 60000), pop3);
    EXPECT_TRUE(outcome.failure.startsWith(QStringLiteral("secure connection failed: "))) << outcome.failure.toStdString();
    EXPECT_FALSE(server.received().contains("USER"));
}

} // namespace
