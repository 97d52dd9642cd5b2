// The socket clients against scripted servers on 127.0.0.1: the protocol
// faults that real servers do not commit.
#include "net/Pop3Client.h"
#include "net/SmtpClient.h"
#include "net/TimeClient.h"
#include "net/Pop3Conversation.h"
#include "net/TcpExchange.h"
#include "tests/common/FullBacklog.h"
#include "tests/common/ScriptedServer.h"
#include "tests/common/TestApplication.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

class NetClients : public ::testing::Test {
protected:
    void SetUp() override { ensureTestApplication<QCoreApplication>(); }

    static ServerAddress at(const ScriptedServer& server, int timeoutMs = 5000)
    {
        return {QStringLiteral("127.0.0.1"), server.port(), timeoutMs};
    }
};

std::function<QByteArray(const QByteArray&)> pop3Answers(const QByteArray& stat = "+OK 3 507\r\n")
{
    return [stat](const QByteArray& line) -> QByteArray {
        if (line.startsWith("STAT"))
            return stat;
        return "+OK\r\n";
    };
}

const QByteArray kShortMessage = "Subject: x\r\n\r\nbody\r\n.\r\n";

std::function<QByteArray(const QByteArray&)> smtpAnswers(const QByteArray& heloReply = "250 hello\r\n")
{
    auto inData = std::make_shared<bool>(false);
    return [heloReply, inData](const QByteArray& line) -> QByteArray {
        if (*inData) {
            if (line != ".")
                return {};
            *inData = false;
            return "250 queued\r\n";
        }
        if (line.startsWith("HELO") || line.startsWith("EHLO"))
            return heloReply;
        if (line == "DATA") {
            *inData = true;
            return "354 go ahead\r\n";
        }
        if (line == "QUIT")
            return "221 bye\r\n";
        return "250 OK\r\n";
    };
}

TEST_F(NetClients, Pop3CountsOverARealSocketEvenOneByteAtATime)
{
    for (const int byteDelay : {-1, 1}) {
        ScriptedServer server({"+OK ready\r\n", pop3Answers(), false, byteDelay});
        EXPECT_EQ(Pop3Client(at(server)).messageCount(QStringLiteral("u"), QStringLiteral("p")), 3) << byteDelay;
        EXPECT_EQ(server.received(), "USER u\r\nPASS p\r\nSTAT\r\nQUIT\r\n");
        QCoreApplication::processEvents();
        EXPECT_EQ(server.openConnections(), 0);
    }
}

TEST_F(NetClients, Pop3OddBytesAndCountsNeverCrash)
{
    const struct {
        const char* name;
        QByteArray greeting;
        QByteArray stat;
        std::optional<qint32> count;
    } cases[] = {
        {"no count", "+OK\r\n", "+OK\r\n", 0},
        {"negative", "+OK\r\n", "+OK -4 10\r\n", 0},
        {"10^20", "+OK\r\n", "+OK 100000000000000000000 1\r\n", 0},
        {"NUL and non-UTF-8 in the greeting", QByteArray("+OK \0\xff\xfe ready\r\n", 15), "+OK 1 1\r\n", 1},
        {"10 MB greeting without a line end", QByteArray(10 * 1024 * 1024, '+'), "+OK 1 1\r\n", std::nullopt},
    };
    for (const auto& c : cases) {
        ScriptedServer server({c.greeting, pop3Answers(c.stat)});
        EXPECT_EQ(Pop3Client(at(server)).messageCount(QStringLiteral("u"), QStringLiteral("p")), c.count) << c.name;
    }
}

// Every way a server can fail to answer ends the wait: at the time-out, or
// at once when the connection goes.
TEST_F(NetClients, SilentClosingAndHalfSpokenServersFailInTime)
{
    const struct {
        const char* name;
        ScriptedServer::Script script;
        qint64 atMostMs;
    } cases[] = {
        {"accepts and never speaks", {"", {}}, 2000},
        {"closes at once", {"", {}, true}, 500},
        {"closes in the middle of a line", {"+OK hel", {}, true}, 500},
        {"stops answering after the greeting", {"+OK\r\n", {}}, 2000},
    };
    for (const auto& c : cases) {
        ScriptedServer server(c.script);
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(Pop3Client(at(server, 400)).messageCount(QStringLiteral("u"), QStringLiteral("p"))) << c.name;
        EXPECT_LT(clock.elapsed(), c.atMostMs) << c.name;
        QCoreApplication::processEvents();
        EXPECT_EQ(server.openConnections(), 0) << c.name;
    }
}

TEST_F(NetClients, NothingToConnectToFailsWithoutAWait)
{
    ScriptedServer server({"+OK\r\n", pop3Answers()});
    const ServerAddress addresses[] = {
        {QString(), server.port(), 60000},
        {QStringLiteral("127.0.0.1"), 0, 60000},
        {QStringLiteral("127.0.0.1"), 70000, 60000},
        {QStringLiteral("127.0.0.1"), -1, 60000},
        {QStringLiteral("127.0.0.1"), server.port(), 0},
    };
    for (const ServerAddress& address : addresses)
        EXPECT_FALSE(Pop3Client(address).messageCount(QStringLiteral("u"), QStringLiteral("p"))) << address.port;
    // Missing log-in data: no connection at all.
    EXPECT_FALSE(Pop3Client(at(server)).messageCount(QString(), QStringLiteral("p")));
    EXPECT_FALSE(Pop3Client(at(server)).messageCount(QStringLiteral("u\r\nDELE 1"), QStringLiteral("p")));
    EXPECT_EQ(server.connections(), 0);
}

TEST_F(NetClients, UnresolvableHostFails)
{
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(TimeClient({QStringLiteral("no-such-host.invalid"), 37, 5000}).serverTime());
    EXPECT_LT(clock.elapsed(), 5500);
}

TEST_F(NetClients, SmtpSendsThroughMultiLineRepliesAndStopsAtGarbledOnes)
{
    QByteArray thousand;
    for (int i = 0; i < 999; ++i)
        thousand += "250-line " + QByteArray::number(i) + "\r\n";
    thousand += "250 done\r\n";
    const struct {
        const char* name;
        QByteArray greeting;
        QByteArray heloReply;
        bool sent;
    } cases[] = {
        {"plain", "220 hi\r\n", "250 hello\r\n", true},
        {"1,000-line EHLO reply", "220-a\r\n220 b\r\n", thousand, true},
        {"one-digit code", "2 hi\r\n", "250 hello\r\n", false},
        {"four-digit code", "2200 hi\r\n", "250 hello\r\n", false},
        {"reply to a command not sent", "220 hi\r\n250 extra\r\n", "250 hello\r\n", false},
        {"EHLO and HELO refused", "220 hi\r\n", "501 bad\r\n", false},
    };
    for (const auto& c : cases) {
        ScriptedServer server({c.greeting, smtpAnswers(c.heloReply)});
        EXPECT_EQ(SmtpClient(at(server)).send(QStringLiteral("u"), QStringLiteral("a@b.test"), QStringLiteral("c@d.test"), kShortMessage),
            c.sent)
            << c.name;
        EXPECT_EQ(server.received().contains(kShortMessage), c.sent) << c.name;
    }
}

TEST_F(NetClients, Rfc868AnswersOfEveryShape)
{
    const struct {
        const char* name;
        ScriptedServer::Script script;
        const char* utc; // nullptr: no time
    } cases[] = {
        {"four bytes then close", {QByteArray("\xEB\x4B\x4F\x10", 4), {}, true}, "2025-02-03T14:20:00Z"},
        {"four bytes, kept open", {QByteArray("\xEB\x4B\x4F\x10", 4), {}}, "2025-02-03T14:20:00Z"},
        {"one byte at a time", {QByteArray("\xEB\x4B\x4F\x10", 4), {}, true, 5}, "2025-02-03T14:20:00Z"},
        {"0xFFFFFFFF", {QByteArray("\xFF\xFF\xFF\xFF", 4), {}, true}, "2036-02-07T06:28:15Z"},
        {"three bytes then close", {QByteArray("\xEB\x4B\x4F", 3), {}, true}, nullptr},
        {"nothing then close", {QByteArray(), {}, true}, nullptr},
        {"five bytes", {QByteArray("\xEB\x4B\x4F\x10\x00", 5), {}, true}, nullptr},
    };
    for (const auto& c : cases) {
        ScriptedServer server(c.script);
        QElapsedTimer clock;
        clock.start();
        const std::optional<QDateTime> time = TimeClient(at(server, 10000)).serverTime();
        EXPECT_LT(clock.elapsed(), 2000) << c.name;
        ASSERT_EQ(time.has_value(), c.utc != nullptr) << c.name;
        if (time) {
            EXPECT_EQ(time->toString(Qt::ISODate), QString::fromLatin1(c.utc)) << c.name;
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(server.openConnections(), 0) << c.name;
    }
}

// The exchange returns at once, whatever the server does, and its end tells
// the user why it failed.
TEST_F(NetClients, ExchangeRunsBesideTheCallerAndSaysWhyItFailed)
{
    quint16 deadPort = 0;
    {
        QTcpServer closed; // its port is free again when it goes
        closed.listen(QHostAddress::LocalHost);
        deadPort = closed.serverPort();
    }
    FullBacklog backlog;
    ASSERT_TRUE(backlog.isFull());
    auto refusePass = [](const QByteArray& line) -> QByteArray {
        return line.startsWith("PASS") ? "-ERR [AUTH] Authentication failed.\r\n" : "+OK\r\n";
    };
    const struct {
        const char* name;
        std::optional<ScriptedServer::Script> script; // none: a closed port, or the backlog
        bool fullBacklog;
        const char* failure;
    } cases[] = {
        {"nothing listens", std::nullopt, false, "server not reachable"},
        {"accepts and never speaks", ScriptedServer::Script {"", {}}, false, "timed out"},
        {"stalls in the middle", ScriptedServer::Script {"+OK\r\n", [](const QByteArray& line) -> QByteArray {
                                     return line.startsWith("USER") ? "+OK\r\n" : "";
                                 }},
            false, "timed out"},
        {"closes in the middle", ScriptedServer::Script {"+OK hel", {}, true}, false, "connection closed by the server"},
        {"refuses the password", ScriptedServer::Script {"+OK\r\n", refusePass}, false, "login refused"},
        {"full backlog", std::nullopt, true, "timed out"},
    };
    for (const auto& c : cases) {
        std::optional<ScriptedServer> server;
        if (c.script)
            server.emplace(*c.script);
        const quint16 port = server ? server->port() : c.fullBacklog ? backlog.port() : deadPort;
        Pop3Conversation conversation(QStringLiteral("u"), QStringLiteral("p"));
        TcpExchange exchange({QStringLiteral("127.0.0.1"), port, 400}, conversation);
        bool finished = false;
        QObject::connect(&exchange, &TcpExchange::finished, [&] { finished = true; });
        exchange.start();
        EXPECT_FALSE(finished) << c.name << ": the caller goes on first";
        QElapsedTimer clock;
        clock.start();
        while (!finished && clock.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        ASSERT_TRUE(finished) << c.name;
        EXPECT_FALSE(exchange.outcome().ok) << c.name;
        EXPECT_EQ(exchange.outcome().failure, QString::fromLatin1(c.failure)) << c.name;
    }
}

// The connection is given the whole time-out, even where the socket would
// give up on an attempt after 30 s of its own.
TEST_F(NetClients, ConnectingIsBoundedByTheTimeOutAlone)
{
    FullBacklog backlog;
    ASSERT_TRUE(backlog.isFull());
    for (const int timeoutMs : {300, 1500, 33000}) {
        Pop3Conversation conversation(QStringLiteral("u"), QStringLiteral("p"));
        QElapsedTimer clock;
        clock.start();
        const NetOutcome outcome = TcpExchange::run({QStringLiteral("127.0.0.1"), backlog.port(), timeoutMs}, conversation);
        EXPECT_GE(clock.elapsed(), timeoutMs) << timeoutMs;
        EXPECT_LT(clock.elapsed(), timeoutMs + 1000) << timeoutMs;
        EXPECT_EQ(outcome.failure, QStringLiteral("timed out")) << timeoutMs;
    }
}

// Leaving the program quits every event loop, the client's wait included.
TEST_F(NetClients, QuittingTheApplicationEndsTheWaitAtOnce)
{
    ScriptedServer server({"", {}});
    std::optional<qint32> count = 1;
    qint64 waited = -1;
    QTimer::singleShot(0, [&] {
        QElapsedTimer clock;
        clock.start();
        count = Pop3Client(at(server, 300000)).messageCount(QStringLiteral("u"), QStringLiteral("p"));
        waited = clock.elapsed();
    });
    QTimer::singleShot(200, [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
    EXPECT_FALSE(count);
    EXPECT_GE(waited, 150);
    EXPECT_LT(waited, 1000);
}

} // namespace
