// The socket clients against the real servers: dovecot, exim and xinetd.
#include "net/MailComposer.h"
#include "net/Pop3Client.h"
#include "net/SmtpClient.h"
#include "net/TimeClient.h"
#include "tests/common/NetServers.h"
#include "tests/common/TestApplication.h"

#include <QFile>
#include <QSet>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <iostream>

namespace {

// Fixture that starts one named server per test and keeps it for the test's life. Tests call start
// first, because m_servers stays null until then.
class RealServers : public ::testing::Test {
protected:
    // A QCoreApplication is ensured before the servers are built. Without root the test is skipped
    // rather than failed, and an invalid server set fails with its own error text.
    void start(const QString& server)
    {
        ensureTestApplication<QCoreApplication>();
        if (!NetServers::canRun())
            GTEST_SKIP() << "the real servers need root";
        m_servers = std::make_unique<NetServers>(QStringList{server});
        ASSERT_TRUE(m_servers->isValid()) << m_servers->error().toStdString();
    }
    void TearDown() override
    {
        // Server logs are printed only for a failed test, and only once start has created the
        // servers.
        if (HasFailure() && m_servers)
            std::cerr << m_servers->logs().toStdString();
    }
    // Builds the address of a server on the loopback host at the given port, with the same fixed
    // third value for every client.
    ServerAddress at(quint16 port) const { return {QStringLiteral("127.0.0.1"), port, 10000}; }

    std::unique_ptr<NetServers> m_servers;
};

TEST_F(RealServers, DovecotCountsTheMailboxAndRefusesAWrongPassword)
{
    start(QStringLiteral("pop3"));
    const Pop3Client pop3(at(m_servers->pop3Port()));
    EXPECT_EQ(pop3.messageCount(QStringLiteral("alice"), QStringLiteral("alicepw")), 3);
    // Asking twice shows that counting removes no messages. A user with an empty mailbox gets 0,
    // while a wrong password or an unknown user gives a result that tests false.
    EXPECT_EQ(pop3.messageCount(QStringLiteral("alice"), QStringLiteral("alicepw")), 3); // nothing was taken
    EXPECT_EQ(pop3.messageCount(QStringLiteral("bob"), QStringLiteral("bobpw")), 0);
    EXPECT_FALSE(pop3.messageCount(QStringLiteral("alice"), QStringLiteral("wrong")));
    EXPECT_FALSE(pop3.messageCount(QStringLiteral("mallory"), QStringLiteral("x")));
}

TEST_F(RealServers, EximReceivesTheMessageLineForLine)
{
    start(QStringLiteral("smtp"));
    const SmtpClient smtp(at(m_servers->smtpPort()));
    // A fixed date with a one-hour offset makes the Date header predictable. The body's lines that
    // start with one or more dots, or are a lone dot, must arrive exactly as written.
    const QDateTime date(QDate(2027, 1, 31), QTime(9, 0, 5), QTimeZone(3600));
    const MailComposer::Mail mail{QStringLiteral("alice@example.test"), QStringLiteral("Bob <bob@smtp.test>"),
        QStringLiteral("Weekly report"), QStringLiteral("first\n.dot line\n..two dots\n.\nlast"), date, QString()};
    const std::optional<QByteArray> message = MailComposer::compose(mail);
    ASSERT_TRUE(message);
    // recipientOf strips the display name for the envelope, as the Envelope-to line shows, while
    // the To header keeps the display name.
    ASSERT_TRUE(smtp.send(QStringLiteral("alice"), mail.from, MailComposer::recipientOf(mail.to), *message));
    QByteArray delivered = m_servers->waitForDelivery(1);
    // The Message-ID changes with every message, so the part before the server's @localhost suffix
    // is replaced with "..." before the delivery is compared byte for byte.
    const qsizetype id = delivered.indexOf("Message-ID: <");
    const qsizetype idEnd = delivered.indexOf("@localhost>\r\n", id);
    ASSERT_GT(idEnd, id);
    delivered.replace(id, idEnd - id, "Message-ID: <...");
    EXPECT_EQ(delivered,
        "Return-path: <alice@example.test>\r\n"
        "Envelope-to: bob@smtp.test\r\n"
        "From: <alice@example.test>\r\n"
        "Date: Sun, 31 Jan 2027 09:00:05 +0100\r\n"
        "Message-ID: <...@localhost>\r\n"
        "To: Bob <bob@smtp.test>\r\n"
        "Subject: Weekly report\r\n"
        "X-Mailer: Kalvex! 4.2\r\n"
        "Mime-Version: 1.0\r\n"
        "Content-Type: text/plain;                        charset=us-ascii\r\n"
        "\r\n"
        "first\r\n"
        ".dot line\r\n"
        "..two dots\r\n"
        ".\r\n"
        "last\r\n");
}

TEST_F(RealServers, EximReceivesUtf8AndLongLinesIntact)
{
    start(QStringLiteral("smtp"));
    const SmtpClient smtp(at(m_servers->smtpPort()));
    // A non-ASCII first line, a 2000-character line and a last line that starts with a dot test
    // subject encoding, quoted-printable body encoding, soft line breaks and dot handling in one
    // message.
    const QString body = QStringLiteral("Grüße aus Köln\n") + QString(2000, QLatin1Char('x')) + QStringLiteral("\n.ünd");
    const MailComposer::Mail mail{QStringLiteral("alice@example.test"), QStringLiteral("bob@smtp.test"),
        QStringLiteral("Grüße"), body, QDateTime(QDate(2027, 1, 31), QTime(9, 0), QTimeZone(0)), QString()};
    ASSERT_TRUE(smtp.send(QStringLiteral("alice"), mail.from, mail.to, MailComposer::compose(mail).value()));
    const QByteArray delivered = m_servers->waitForDelivery(1);
    // The subject must arrive as this exact UTF-8 encoded word; the body lines follow as
    // quoted-printable.
    EXPECT_TRUE(delivered.contains("Subject: =?utf-8?B?R3LDvMOfZQ==?=\r\n"));
    EXPECT_TRUE(delivered.contains("charset=utf-8\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
                                   "Gr=C3=BC=C3=9Fe aus K=C3=B6ln\r\n"));
    EXPECT_TRUE(delivered.endsWith("\r\n.=C3=BCnd\r\n"));
    QByteArray joined; // the long line, its soft breaks undone
    // Splitting on LF leaves each CR at the end of its line. A soft-broken piece ends in "=\r" and
    // loses two bytes, the last piece loses only its CR, and every line, CR included, must stay
    // within 78 bytes.
    for (const QByteArray& line : delivered.split('\n')) {
        EXPECT_LE(line.size(), 78);
        if (line.startsWith("xxx"))
            joined += line.chopped(line.endsWith("=\r") ? 2 : 1);
    }
    EXPECT_EQ(joined, QByteArray(2000, 'x'));
}

TEST_F(RealServers, EximTakesAMegabyteOfDotLinesAndLongLines)
{
    start(QStringLiteral("smtp"));
    QString body;
    int dotLines = 0;
    // Each round adds a numbered dot line and a 2000-character line until the body passes 1 MiB,
    // so dotLines ends up as the number of dot lines that must arrive.
    while (body.size() < 1024 * 1024) {
        body += QStringLiteral(".dot line %1\n").arg(++dotLines) + QString(2000, QLatin1Char('x')) + QLatin1Char('\n');
    }
    const MailComposer::Mail mail{QStringLiteral("alice@example.test"), QStringLiteral("bob@smtp.test"),
        QStringLiteral("big"), body, QDateTime::currentDateTime(), QString()};
    ASSERT_TRUE(SmtpClient(at(m_servers->smtpPort())).send(QStringLiteral("alice"), mail.from, mail.to,
        MailComposer::compose(mail).value()));
    // A larger wait limit is given for this delivery than the other tests pass.
    const QByteArray delivered = m_servers->waitForDelivery(1, 30000);
    int arrivedDotLines = 0;
    for (const QByteArray& line : delivered.split('\n')) {
        // No delivered line may start with two dots, which would mean the transfer's dot-stuffing
        // reached the stored message. Counting the ".dot line " lines checks that none were lost.
        EXPECT_FALSE(line.startsWith("..")) << line.left(40).constData();
        arrivedDotLines += line.startsWith(".dot line ");
    }
    EXPECT_EQ(arrivedDotLines, dotLines);
    EXPECT_GT(delivered.size(), 1024 * 1024);
}

// Each refusal leaves nothing delivered; the good message sent last arrives.
TEST_F(RealServers, EximRefusalsDeliverNothing)
{
    start(QStringLiteral("smtp"));
    const SmtpClient smtp(at(m_servers->smtpPort()));
    const struct {
        const char* name;
        const char* helo;
        const char* from;
        const char* to;
        const char* subject;
    } refused[] = {
        {"recipient refused", "alice", "alice@example.test", "refuse@smtp.test", "s"},
        {"recipient deferred", "alice", "alice@example.test", "tempfail@smtp.test", "s"},
        {"no recipient", "alice", "alice@example.test", "", "s"},
        {"recipient without a domain", "alice", "alice@example.test", "bob", "s"},
        {"sender refused", "alice", "eve@blocked.test", "bob@smtp.test", "s"},
        {"message refused after the dot", "alice", "alice@example.test", "bob@smtp.test", "REJECT-DATA"},
    };
    // Every refused send must report failure. The REJECT-DATA subject case depends on the test
    // server refusing the message only after its body.
    for (const auto& r : refused) {
        const MailComposer::Mail mail{QString::fromLatin1(r.from), QString::fromLatin1(r.to),
            QString::fromLatin1(r.subject), QStringLiteral("body"), QDateTime::currentDateTime(), QString()};
        EXPECT_FALSE(smtp.send(QString::fromLatin1(r.helo), mail.from, MailComposer::recipientOf(mail.to),
            MailComposer::compose(mail).value()))
            << r.name;
    }
    const MailComposer::Mail good{QStringLiteral("alice@example.test"), QStringLiteral("bob@smtp.test"),
        QStringLiteral("good"), QStringLiteral("body"), QDateTime::currentDateTime(), QString()};
    EXPECT_TRUE(smtp.send(QStringLiteral("alice"), good.from, good.to, MailComposer::compose(good).value()));
    EXPECT_TRUE(m_servers->waitForDelivery(1).contains("Subject: good\r\n"));
    // Counting the delivered files, rather than just waiting for one, is what shows the refused
    // sends stored nothing.
    EXPECT_EQ(m_servers->deliveredFiles().size(), 1);
}

// A display name beyond ASCII arrives as encoded words that decode to it,
// each message with a Message-ID of its own; a greeting without a host
// name names the address, and a user name with a blank no longer matters.
TEST_F(RealServers, EximTakesEncodedDisplayNamesAndMessageIds)
{
    start(QStringLiteral("smtp"));
    const SmtpClient smtp(at(m_servers->smtpPort()));
    const QString to = QStringLiteral("Jürgen Müller <bob@smtp.test>");
    // The message is sent once with an empty greeting name and once with a host name, and both
    // sends must be accepted.
    for (const char* helo : {"", "pc.example.org"}) {
        const MailComposer::Mail mail{QStringLiteral("alice@example.test"), to, QStringLiteral("s"),
            QStringLiteral("body"), QDateTime::currentDateTime(), QStringLiteral("pc.example.org")};
        ASSERT_TRUE(smtp.send(QString::fromLatin1(helo), mail.from, MailComposer::recipientOf(to),
            MailComposer::compose(mail).value()))
            << helo;
    }
    m_servers->waitForDelivery(2);
    QSet<QByteArray> ids;
    for (const QString& file : m_servers->deliveredFiles()) {
        QFile delivered(file);
        ASSERT_TRUE(delivered.open(QIODevice::ReadOnly));
        const QByteArray bytes = delivered.readAll();
        // The display name must arrive in this encoded-word form, followed by the unchanged
        // address.
        EXPECT_TRUE(bytes.contains("\r\nTo: =?utf-8?B?SsO8cmdlbiBNw7xsbGVy?= <bob@smtp.test>\r\n")) << bytes.constData();
        for (const char c : bytes.left(bytes.indexOf("\r\n\r\n")))
            EXPECT_LT(quint8(c), 0x80) << "the header is plain ASCII";
        const qsizetype id = bytes.indexOf("\r\nMessage-ID: <");
        ASSERT_GE(id, 0);
        // Each Message-ID line is taken up to its LF, so the set holds two entries only when the
        // two messages got different identifiers.
        ids.insert(bytes.mid(id, bytes.indexOf('\n', id + 2) - id));
    }
    EXPECT_EQ(ids.size(), 2);
}

TEST_F(RealServers, XinetdServesItsFakedTime)
{
    start(QStringLiteral("time"));
    // The time service reports a fixed instant, so the returned time must equal it exactly in UTC.
    const std::optional<QDateTime> time = TimeClient(at(m_servers->timePort())).serverTime();
    ASSERT_TRUE(time);
    EXPECT_EQ(*time, QDateTime(QDate(2027, 1, 31), QTime(9, 0), Qt::UTC));
}

} // namespace
