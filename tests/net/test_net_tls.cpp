// The mail conversations over TLS against the real servers (dovecot and
// exim on 127.0.0.2 with a private authority's certificate), and the
// certificate checks against a recording TLS server that shows the
// certificates real servers do not: expired, for another name, signed by
// nobody.
#include "net/MailComposer.h"
#include "net/Pop3Conversation.h"
#include "net/SmtpConversation.h"
#include "net/TcpExchange.h"
#include "tests/common/EnvironmentGuard.h"
#include "tests/common/NetServers.h"
#include "tests/common/TestApplication.h"
#include "tests/common/TlsServer.h"

#include <QFile>
#include <QSslCertificate>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <iostream>

namespace {

class RealTls : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ensureTestApplication<QCoreApplication>();
        if (NetServers::canRun())
            s_servers = new NetServers({QStringLiteral("pop3tls"), QStringLiteral("smtptls")});
    }
    static void TearDownTestSuite()
    {
        delete s_servers;
        s_servers = nullptr;
    }
    void SetUp() override
    {
        if (!s_servers)
            GTEST_SKIP() << "the real servers need root";
        ASSERT_TRUE(s_servers->isValid()) << s_servers->error().toStdString();
    }
    void TearDown() override
    {
        if (HasFailure() && s_servers)
            std::cerr << s_servers->logs().toStdString();
    }

    // The test authority is trusted the way the tests alone can: verification
    // stays on.
    void trustTestAuthority() { m_env.set("KALVEX_TEST_CA_FILE", s_servers->tlsFile(QStringLiteral("ca.crt")).toUtf8()); }

    static ServerAddress at(quint16 port, ServerSecurity security, const QString& trusted = {})
    {
        return {NetServers::tlsAddress(), port, 10000, security, trusted};
    }
    static QString fingerprintOfFile(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLatin1(QSslCertificate(file.readAll()).digest(QCryptographicHash::Sha256).toHex());
    }
    static NetOutcome countMail(const ServerAddress& server, qint32* count = nullptr,
        const QString& password = QStringLiteral("alicepw"))
    {
        Pop3Conversation pop3(QStringLiteral("alice"), password, server.security);
        const NetOutcome outcome = TcpExchange::run(server, pop3);
        if (count)
            *count = pop3.messageCount();
        return outcome;
    }

    static NetServers* s_servers;
    EnvironmentGuard m_env;
};

NetServers* RealTls::s_servers = nullptr;

TEST_F(RealTls, Pop3CountsTheMailboxOverStlsAndPop3s)
{
    trustTestAuthority();
    const struct {
        const char* name;
        quint16 port;
        ServerSecurity security;
    } cases[] = {
        {"STLS", s_servers->pop3TlsPort(), ServerSecurity::StartTls},
        {"POP3S", s_servers->pop3sPort(), ServerSecurity::Tls},
    };
    for (const auto& c : cases) {
        qint32 count = -1;
        const NetOutcome outcome = countMail(at(c.port, c.security), &count);
        EXPECT_TRUE(outcome.ok) << c.name << ": " << outcome.failure.toStdString();
        EXPECT_EQ(count, 3) << c.name;
        EXPECT_EQ(countMail(at(c.port, c.security), nullptr, QStringLiteral("wrong")).failure,
            QStringLiteral("login refused"))
            << c.name;
    }
    // In the clear, as before: this server refuses a log-in without TLS.
    EXPECT_EQ(countMail(at(s_servers->pop3TlsPort(), ServerSecurity::None)).failure, QStringLiteral("login refused"));
}

TEST_F(RealTls, SmtpDeliversWithAuthenticationOverStartTlsAndSmtps)
{
    trustTestAuthority();
    const QDateTime date(QDate(2027, 1, 31), QTime(9, 0, 5), QTimeZone(3600));
    const struct {
        const char* name;
        quint16 port;
        ServerSecurity security;
    } cases[] = {
        {"STARTTLS", s_servers->submissionPort(), ServerSecurity::StartTls},
        {"SMTPS", s_servers->smtpsPort(), ServerSecurity::Tls},
    };
    int delivered = s_servers->deliveredFiles(QStringLiteral("smtptls")).size();
    for (const auto& c : cases) {
        const QString subject = QStringLiteral("Over %1").arg(QLatin1StringView(c.name));
        const MailComposer::Mail mail{QStringLiteral("alice@example.test"), QStringLiteral("bob@smtp.test"), subject,
            QStringLiteral("first\n.dot line\nlast"), date, QStringLiteral("client.test")};
        const std::optional<QByteArray> message = MailComposer::compose(mail);
        ASSERT_TRUE(message);
        SmtpConversation smtp("client.test", "alice@example.test", "bob@smtp.test", *message);
        smtp.setSecurity(c.security);
        smtp.setLogin("alice", "alicepw");
        const NetOutcome outcome = TcpExchange::run(at(c.port, c.security), smtp);
        ASSERT_TRUE(outcome.ok) << c.name << ": " << outcome.failure.toStdString();
        const QByteArray received = s_servers->waitForDelivery(++delivered, 10000, QStringLiteral("smtptls"));
        const qsizetype body = received.indexOf("\r\n\r\n");
        ASSERT_GT(body, 0) << c.name;
        EXPECT_TRUE(received.contains("\r\nSubject: " + subject.toUtf8() + "\r\n")) << c.name;
        EXPECT_EQ(received.mid(body + 4), "first\r\n.dot line\r\nlast\r\n") << c.name;
    }
}

TEST_F(RealTls, SmtpRefusalsAreNamedAndNothingIsDelivered)
{
    trustTestAuthority();
    const int before = s_servers->deliveredFiles(QStringLiteral("smtptls")).size();
    const struct {
        const char* name;
        ServerSecurity security;
        quint16 port;
        QByteArray user;
        QByteArray password;
        QString failure;
    } cases[] = {
        {"wrong password", ServerSecurity::StartTls, s_servers->submissionPort(), "alice", "wrong",
            QStringLiteral("login refused: 535 Incorrect authentication data")},
        {"no log-in", ServerSecurity::Tls, s_servers->smtpsPort(), "", "",
            QStringLiteral("refused: 550 Authentication required")},
        {"in the clear", ServerSecurity::None, s_servers->submissionPort(), "", "",
            QStringLiteral("refused: 550 TLS required")},
    };
    for (const auto& c : cases) {
        SmtpConversation smtp("client.test", "alice@example.test", "bob@smtp.test", "Subject: x\r\n\r\nx\r\n.\r\n");
        smtp.setSecurity(c.security);
        smtp.setLogin(c.user, c.password);
        EXPECT_EQ(TcpExchange::run(at(c.port, c.security), smtp).failure, c.failure) << c.name;
    }
    EXPECT_EQ(s_servers->deliveredFiles(QStringLiteral("smtptls")).size(), before);
}

// Without the test authority the real server's certificate is vouched for
// by nobody: refused, unless its fingerprint is the trusted one. A trusted
// fingerprint of another certificate fails even where an authority vouches.
TEST_F(RealTls, TheCertificateIsCheckedAndATrustedFingerprintBindsIt)
{
    const QString server = fingerprintOfFile(s_servers->tlsFile(QStringLiteral("server.crt")));
    const QString rogue = fingerprintOfFile(s_servers->tlsFile(QStringLiteral("rogue.crt")));
    ASSERT_EQ(server.size(), 64);
    const quint16 pop3s = s_servers->pop3sPort();

    EXPECT_TRUE(countMail(at(pop3s, ServerSecurity::Tls)).failure.startsWith(QStringLiteral("certificate refused: ")));
    EXPECT_TRUE(countMail(at(pop3s, ServerSecurity::Tls, server)).ok);
    EXPECT_TRUE(countMail(at(s_servers->pop3TlsPort(), ServerSecurity::StartTls, server)).ok);
    const QString changed = QStringLiteral("certificate refused: not the one trusted for this server");
    EXPECT_EQ(countMail(at(pop3s, ServerSecurity::Tls, rogue)).failure, changed);
    trustTestAuthority();
    EXPECT_TRUE(countMail(at(pop3s, ServerSecurity::Tls)).ok);
    EXPECT_EQ(countMail(at(pop3s, ServerSecurity::Tls, rogue)).failure, changed);
}

// Certificates that real servers do not show, from a recording server: the
// log-in never reaches it.
TEST_F(RealTls, BadCertificatesEndTheConversationBeforeTheLogIn)
{
    trustTestAuthority();
    const QString rogueFingerprint = fingerprintOfFile(s_servers->tlsFile(QStringLiteral("rogue.crt")));
    const QString expiredFingerprint = fingerprintOfFile(s_servers->tlsFile(QStringLiteral("expired.crt")));
    const struct {
        const char* certificate;
        const char* key;
        QString trusted;
        QString failure; // empty: accepted
    } cases[] = {
        {"expired.crt", "server.key", {}, QStringLiteral("certificate refused: The certificate has expired")},
        {"expired.crt", "server.key", expiredFingerprint,
            QStringLiteral("certificate refused: The certificate has expired")},
        {"other.crt", "server.key", {},
            QStringLiteral("certificate refused: The host name did not match any of the valid hosts for this certificate")},
        {"rogue.crt", "rogue.key", {}, QStringLiteral("certificate refused: The certificate is self-signed, and untrusted")},
        {"rogue.crt", "rogue.key", rogueFingerprint, {}},
        {"server.crt", "server.key", rogueFingerprint,
            QStringLiteral("certificate refused: not the one trusted for this server")},
    };
    for (const auto& c : cases) {
        TlsServer tls(s_servers->tlsFile(QLatin1StringView(c.certificate)), s_servers->tlsFile(QLatin1StringView(c.key)),
            "+OK ready\r\n", "-ERR no\r\n");
        ASSERT_TRUE(tls.isValid()) << c.certificate;
        const ServerAddress address{QStringLiteral("127.0.0.1"), tls.port(), 10000, ServerSecurity::Tls, c.trusted};
        Pop3Conversation pop3(QStringLiteral("alice"), QStringLiteral("alicepw"), ServerSecurity::Tls);
        const NetOutcome outcome = TcpExchange::run(address, pop3);
        EXPECT_EQ(outcome.failure, c.failure.isEmpty() ? QStringLiteral("login refused") : c.failure) << c.certificate;
        if (c.failure.isEmpty())
            EXPECT_TRUE(tls.received().startsWith("USER alice\r\n")) << c.certificate;
        else
            EXPECT_EQ(tls.received(), "") << c.certificate;
    }
}

} // namespace
