// The network work of the three network actions, from the settings to the
// server and back, against scripted servers on 127.0.0.1.
#include "actions/MailMessage.h"
#include "actions/MailboxCheck.h"
#include "actions/NetServerSettings.h"
#include "actions/TimeSync.h"
#include "platform/FakeSystemTimeSetter.h"
#include "platform/TimeSource.h"
#include "settings/Settings.h"
#include "tests/common/ScriptedServer.h"
#include "tests/common/TestApplication.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

TEST(NetServerSettings, MinutesBecomeMillisecondsWithinOneToFive)
{
    const struct {
        qint32 minutes;
        int ms;
    } cases[] = {{2, 120000}, {3, 180000}, {5, 300000}, {1, 60000}, {0, 60000}, {-7, 60000}, {99, 300000}};
    for (const auto& c : cases)
        EXPECT_EQ(NetServerSettings::timeoutMs(c.minutes), c.ms) << c.minutes;

    Settings settings;
    settings.Server = QStringLiteral("pop.test");
    settings.SMTPServer = QStringLiteral("smtp.test");
    settings.SyncServer = QStringLiteral("time.test");
    settings.Timeout = 2;
    settings.SyncTimeout = 5;
    const ServerAddress pop3 = NetServerSettings::pop3(settings);
    const ServerAddress smtp = NetServerSettings::smtp(settings);
    const ServerAddress time = NetServerSettings::time(settings);
    EXPECT_EQ(pop3.host, QStringLiteral("pop.test"));
    EXPECT_EQ(pop3.port, 110);
    EXPECT_EQ(pop3.timeoutMs, 120000);
    EXPECT_EQ(smtp.host, QStringLiteral("smtp.test"));
    EXPECT_EQ(smtp.port, 25);
    EXPECT_EQ(smtp.timeoutMs, 120000);
    EXPECT_EQ(time.host, QStringLiteral("time.test"));
    EXPECT_EQ(time.port, 37);
    EXPECT_EQ(time.timeoutMs, 300000);
}

QDateTime utc(int y, int m, int d, int h, int min, int s)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s), Qt::UTC);
}

// The instant that setting UTC to the server's time of day on the local date,
// then local time to the resulting time of day on that same date, produces.
TEST(TimeSync, InstantIsTheServersTimeOfDayOnTheLocalDate)
{
    const QTimeZone plus3(3 * 3600);
    const QTimeZone minus5(-5 * 3600);
    const QTimeZone berlin("Europe/Berlin");
    const struct {
        const char* name;
        QDateTime server;
        QDateTime localNow;
        QDateTime expected;
    } cases[] = {
        {"UTC, clock 3 minutes slow", utc(2027, 1, 31, 14, 5, 33), QDateTime(QDate(2027, 1, 31), QTime(14, 2, 30), QTimeZone(0)),
            utc(2027, 1, 31, 14, 5, 33)},
        {"UTC+3 just after local midnight", utc(2027, 3, 9, 22, 30, 0), QDateTime(QDate(2027, 3, 10), QTime(1, 30), plus3),
            QDateTime(QDate(2027, 3, 10), QTime(1, 30), plus3)},
        {"UTC+3, server a minute ahead", utc(2027, 3, 9, 22, 31, 7), QDateTime(QDate(2027, 3, 10), QTime(1, 30, 59), plus3),
            QDateTime(QDate(2027, 3, 10), QTime(1, 31, 7), plus3)},
        {"UTC-5 late in the evening", utc(2027, 3, 11, 2, 0, 0), QDateTime(QDate(2027, 3, 10), QTime(21, 0), minus5),
            QDateTime(QDate(2027, 3, 10), QTime(21, 0), minus5)},
        {"the local date stays even when the clock is hours wrong", utc(2027, 3, 10, 21, 5, 0),
            QDateTime(QDate(2027, 3, 10), QTime(0, 10), plus3), QDateTime(QDate(2027, 3, 10), QTime(0, 5), plus3)},
        {"summer time", utc(2027, 7, 1, 10, 0, 0), QDateTime(QDate(2027, 7, 1), QTime(12, 0, 40), berlin),
            QDateTime(QDate(2027, 7, 1), QTime(12, 0), berlin)},
        {"milliseconds dropped", QDateTime(QDate(2027, 1, 1), QTime(8, 0, 0, 900), Qt::UTC),
            QDateTime(QDate(2027, 1, 1), QTime(8, 0, 1, 250), QTimeZone(0)), utc(2027, 1, 1, 8, 0, 0)},
    };
    for (const auto& c : cases) {
        const QDateTime instant = TimeSync::instant(c.server, c.localNow);
        EXPECT_EQ(instant.toMSecsSinceEpoch(), c.expected.toMSecsSinceEpoch())
            << c.name << ": " << instant.toString(Qt::ISODateWithMs).toStdString();
    }
}

class NetActions : public ::testing::Test {
protected:
    void SetUp() override { ensureTestApplication<QCoreApplication>(); }

    static void pointAt(Settings& settings, const ScriptedServer& pop3, const ScriptedServer& smtp, const ScriptedServer& time)
    {
        settings.Server = settings.SMTPServer = settings.SyncServer = QStringLiteral("127.0.0.1");
        settings.Port = pop3.port();
        settings.SMTPPort = smtp.port();
        settings.SyncPort = time.port();
        settings.User = QStringLiteral("alice");
        settings.Pas = QStringLiteral("alicepw");
        settings.ReturnAddress = QStringLiteral("alice@example.test");
    }
};

QByteArray popAnswer(const QByteArray& line)
{
    return line == "STAT" ? "+OK 4 100\r\n" : "+OK\r\n";
}

QByteArray smtpAnswer(const QByteArray& line)
{
    if (line == "DATA")
        return "354 go\r\n";
    return line.startsWith("HELO") || line.startsWith("RSET") || line.startsWith("MAIL") || line.startsWith("RCPT")
            || line == "."
        ? "250 ok\r\n"
        : line == "QUIT" ? "221 bye\r\n" : QByteArray();
}

TEST_F(NetActions, EachActionTalksToTheServerOfItsSettings)
{
    ScriptedServer pop3({"+OK\r\n", popAnswer});
    ScriptedServer smtp({"220 hi\r\n", smtpAnswer});
    ScriptedServer time({QByteArray("\xEB\x4B\x4F\x10", 4), {}, true}); // 2025-02-03 14:20:00 UTC
    Settings settings;
    pointAt(settings, pop3, smtp, time);

    EXPECT_EQ(MailboxCheck::newMessageCount(settings), 4);
    EXPECT_EQ(pop3.received(), "USER alice\r\nPASS alicepw\r\nSTAT\r\nQUIT\r\n");

    const QDateTime now(QDate(2027, 1, 31), QTime(9, 0), QTimeZone(0));
    EXPECT_TRUE(MailMessage::send(settings, QStringLiteral("Bob <bob@smtp.test>"), QStringLiteral("s"), QStringLiteral("b"), now));
    EXPECT_TRUE(smtp.received().startsWith("HELO alice\r\nRSET\r\nMAIL FROM:<alice@example.test>\r\n"
                                           "RCPT TO:<bob@smtp.test>\r\nDATA\r\nFrom: <alice@example.test>\r\n"));

    FakeSystemTimeSetter setter;
    const FakeTimeSource clock(QDateTime(QDate(2027, 5, 6), QTime(14, 19, 0), QTimeZone(0)));
    EXPECT_TRUE(TimeSync::run(settings, clock, setter));
    ASSERT_EQ(setter.instants().size(), 1);
    EXPECT_EQ(setter.instants().first(), utc(2027, 5, 6, 14, 20, 0)); // the server's time, the local date
}

// A value that would add lines to a conversation or a header: nothing is
// sent, and no connection is made.
TEST_F(NetActions, LineBreaksInValuesKeepEveryActionOffTheNetwork)
{
    ScriptedServer pop3({"+OK\r\n", popAnswer});
    ScriptedServer smtp({"220 hi\r\n", smtpAnswer});
    ScriptedServer time({QByteArray("\xEB\x4B\x4F\x10", 4), {}, true});
    enum Field { User, Pas, ReturnAddress, EvMMAddress, EvMMSubj };
    const struct {
        Field field;
        const char* value;
    } cases[] = {
        {User, "alice\r\nRSET"},
        {User, "alice\nRSET"},
        {Pas, "pw\r\nDELE 1"},
        {ReturnAddress, "a@b.test>\r\nRCPT TO:<eve@example.test"},
        {EvMMAddress, "bob@smtp.test\nBcc: eve@example.test"},
        {EvMMSubj, "hi\r\nBcc: eve@example.test"},
        {EvMMSubj, "hi\r"},
    };
    for (const auto& c : cases) {
        Settings settings;
        pointAt(settings, pop3, smtp, time);
        QString address = QStringLiteral("bob@smtp.test");
        QString subject = QStringLiteral("s");
        QString* targets[] = {&settings.User, &settings.Pas, &settings.ReturnAddress, &address, &subject};
        *targets[c.field] = QString::fromLatin1(c.value);
        if (c.field == User || c.field == Pas) {
            EXPECT_EQ(MailboxCheck::newMessageCount(settings), 0) << c.value;
        }
        if (c.field != Pas) {
            EXPECT_FALSE(MailMessage::send(settings, address, subject, QStringLiteral("body"), QDateTime::currentDateTime()))
                << c.value;
        }
    }
    EXPECT_EQ(pop3.connections(), 0);
    EXPECT_EQ(smtp.connections(), 0);
}

TEST_F(NetActions, NoUserPasswordOrServerMeansNoConnection)
{
    ScriptedServer pop3({"+OK\r\n", popAnswer});
    ScriptedServer smtp({"220 hi\r\n", smtpAnswer});
    ScriptedServer time({QByteArray("\xEB\x4B\x4F\x10", 4), {}, true});
    FakeSystemTimeSetter setter;
    const FakeTimeSource clock;
    for (int blank = 0; blank < 3; ++blank) {
        Settings settings;
        pointAt(settings, pop3, smtp, time);
        (blank == 0 ? settings.User : blank == 1 ? settings.Pas : settings.Server).clear();
        settings.SyncServer.clear();
        EXPECT_EQ(MailboxCheck::newMessageCount(settings), 0) << blank;
        EXPECT_FALSE(TimeSync::run(settings, clock, setter));
    }
    EXPECT_EQ(pop3.connections(), 0);
    EXPECT_TRUE(setter.instants().isEmpty());
}

TEST_F(NetActions, ATimeServerWithoutAnAnswerLeavesTheClockAlone)
{
    for (const QByteArray& answer : {QByteArray(), QByteArray("\x01\x02\x03", 3)}) {
        ScriptedServer time({answer, {}, true});
        Settings settings;
        settings.SyncServer = QStringLiteral("127.0.0.1");
        settings.SyncPort = time.port();
        FakeSystemTimeSetter setter;
        EXPECT_FALSE(TimeSync::run(settings, FakeTimeSource(), setter));
        EXPECT_TRUE(setter.instants().isEmpty());
    }
}

} // namespace
