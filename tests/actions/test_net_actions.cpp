// The network work of the three network actions, from the settings to the
// server and back, against scripted servers on 127.0.0.1.
#include "actions/MailMessage.h"
#include "actions/MailboxCheck.h"
#include "actions/NetServerSettings.h"
#include "actions/NetWork.h"
#include "actions/ServerTest.h"
#include "actions/TimeSync.h"
#include "platform/FakeDialUp.h"
#include "platform/FakeSystemTimeSetter.h"
#include "platform/TimeSource.h"
#include "settings/Settings.h"
#include "tests/common/ScriptedServer.h"
#include "tests/common/TestApplication.h"
#include "tests/common/WaitUntil.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// Timeout minutes are clamped to 1..5 and then multiplied by 60000: 0 and -7 give 60000 and 99
// gives 300000. With the ports left at their Settings defaults, POP3 is expected on 110, SMTP on
// 25 and time on 37. Timeout governs POP3 and SMTP, SyncTimeout the time server.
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

// The stored security of each mail server; a number the page never writes
// protects rather than falls back to the clear.
TEST(NetServerSettings, SecurityAndTrustComeFromTheirOwnServersValues)
{
    // Only Pop3Security changes from case to case, so SMTP stays None every time; each mail server
    // gets the fingerprint stored for it, and the time server gets none.
    const struct {
        qint32 stored;
        ServerSecurity security;
    } cases[] = {{0, ServerSecurity::None}, {1, ServerSecurity::StartTls}, {2, ServerSecurity::Tls},
        {3, ServerSecurity::Tls}, {-1, ServerSecurity::Tls}};
    for (const auto& c : cases) {
        Settings settings;
        settings.Pop3Security = c.stored;
        settings.Pop3CertSha256 = QStringLiteral("pop3");
        settings.SmtpCertSha256 = QStringLiteral("smtp");
        EXPECT_EQ(NetServerSettings::pop3(settings).security, c.security) << c.stored;
        EXPECT_EQ(NetServerSettings::smtp(settings).security, ServerSecurity::None) << c.stored;
        EXPECT_EQ(NetServerSettings::pop3(settings).trustedSha256, QStringLiteral("pop3"));
        EXPECT_EQ(NetServerSettings::smtp(settings).trustedSha256, QStringLiteral("smtp"));
        EXPECT_TRUE(NetServerSettings::time(settings).trustedSha256.isEmpty());
    }
}

// Builds a UTC QDateTime from its parts so the cases read as plain dates.
QDateTime utc(int y, int m, int d, int h, int min, int s)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s), Qt::UTC);
}

// The instant that setting UTC to the server's time of day on the local date,
// then local time to the resulting time of day on that same date, produces.
TEST(TimeSync, InstantIsTheServersTimeOfDayOnTheLocalDate)
{
    // Example, "UTC+3, server a minute ahead": the server says 22:31:07 UTC, which is 01:31:07 at
    // +3, and that time of day is placed on the local date 2027-03-10. In the case where the clock
    // is hours wrong, 21:05 UTC becomes 00:05 at +3 and stays on 03-10 even though that UTC
    // instant falls on 03-11 locally.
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

// Near midnight the server's time of day belongs to the neighbouring day:
// the clock moves by the seconds it is off, never by a day.
TEST(TimeSync, InstantIsTheNearestWithTheServersTimeOfDay)
{
    // Among the days around the local date, the one whose candidate lies nearest localNow wins.
    // Example: at 06:00 local on 01-31, a server time of 18:00:01 is 12 h 0 min 1 s ahead on 01-31
    // but 11 h 59 min 59 s behind on 01-30, so 01-30 is chosen. At exactly 12 h the local date is
    // kept.
    const QTimeZone plus1(3600);
    const struct {
        const char* name;
        QDateTime server;
        QDateTime localNow;
        QDateTime expected;
    } cases[] = {
        {"clock 8 s slow before midnight", utc(2027, 2, 1, 0, 0, 3), QDateTime(QDate(2027, 1, 31), QTime(23, 59, 55), QTimeZone(0)),
            utc(2027, 2, 1, 0, 0, 3)},
        {"clock 8 s fast after midnight", utc(2027, 1, 31, 23, 59, 55), QDateTime(QDate(2027, 2, 1), QTime(0, 0, 3), QTimeZone(0)),
            utc(2027, 1, 31, 23, 59, 55)},
        {"the server's date is not trusted", utc(2031, 6, 1, 0, 0, 3), QDateTime(QDate(2027, 1, 31), QTime(23, 59, 55), QTimeZone(0)),
            utc(2027, 2, 1, 0, 0, 3)},
        {"exact midnight", utc(2027, 2, 1, 0, 0, 0), QDateTime(QDate(2027, 1, 31), QTime(23, 59, 59), QTimeZone(0)),
            utc(2027, 2, 1, 0, 0, 0)},
        {"UTC midnight inside a local day", utc(2027, 2, 1, 0, 0, 2), QDateTime(QDate(2027, 2, 1), QTime(0, 59, 58), plus1),
            QDateTime(QDate(2027, 2, 1), QTime(1, 0, 2), plus1)},
        {"local midnight, UTC the day before", utc(2027, 1, 31, 23, 0, 1), QDateTime(QDate(2027, 1, 31), QTime(23, 59, 59), plus1),
            QDateTime(QDate(2027, 2, 1), QTime(0, 0, 1), plus1)},
        {"12 h apart: the local date wins", utc(2027, 1, 31, 18, 0, 0), QDateTime(QDate(2027, 1, 31), QTime(6, 0), QTimeZone(0)),
            utc(2027, 1, 31, 18, 0, 0)},
        {"12 h apart the other way", utc(2027, 1, 31, 6, 0, 0), QDateTime(QDate(2027, 1, 31), QTime(18, 0), QTimeZone(0)),
            utc(2027, 1, 31, 6, 0, 0)},
        {"just over 12 h: the day before", utc(2027, 1, 31, 18, 0, 1), QDateTime(QDate(2027, 1, 31), QTime(6, 0), QTimeZone(0)),
            utc(2027, 1, 30, 18, 0, 1)},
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

    // Aims all three servers at the loopback scripted servers and fills in the POP3 log-in and the
    // return address that the mail message uses.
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

    // Starts an action's work, checks that it returned before its end, and
    // waits for that end; the work is gone afterwards.
    template <typename Start>
    NetOutcome run(const Settings& settings, Start start)
    {
        std::optional<NetOutcome> outcome;
        // QPointer turns null when NetWork deletes itself, which the loop below uses to tell that
        // the work has ended.
        QPointer<NetWork> work = new NetWork(dialUp, settings);
        start(*work, [&](const NetOutcome& o) { outcome = o; });
        // The done callback must not run before start returns, since the work is meant to go on
        // asynchronously.
        EXPECT_FALSE(outcome) << "the action returned before its work ended";
        QElapsedTimer clock;
        clock.start();
        // The loop waits for both the outcome and the deletion, in 20 ms slices of event
        // processing, and gives up after 10 s of elapsed time.
        while ((!outcome || work) && clock.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        EXPECT_TRUE(outcome);
        EXPECT_FALSE(work) << "the work deletes itself";
        // If no outcome arrived, a failed outcome is returned so the caller's checks fail with a
        // reason and do not read an empty optional.
        return outcome.value_or(NetOutcome::failed(QStringLiteral("never ended")));
    }
    qint32 check(const Settings& settings, NetOutcome* outcome = nullptr)
    {
        // Starts at -1 so that a callback that never ran shows up as a count no server sends.
        qint32 count = -1;
        const NetOutcome o = run(settings, [&](NetWork& work, auto done) {
            MailboxCheck::start(work, settings, nullptr, [&count, done](qint32 c, const NetOutcome& x) {
                count = c;
                done(x);
            });
        });
        if (outcome)
            *outcome = o;
        return count;
    }
    NetOutcome send(const Settings& settings, const QString& address, const QString& subject)
    {
        return run(settings, [&](NetWork& work, auto done) {
            // The body and the date are fixed, so only the address, the subject and the settings
            // vary between tests.
            MailMessage::start(work, settings, nullptr, address, subject, QStringLiteral("body"),
                QDateTime(QDate(2027, 1, 31), QTime(9, 0), QTimeZone(0)), done);
        });
    }
    NetOutcome sync(const Settings& settings, const TimeSource& clock)
    {
        // The fixture's setter takes the instant, so tests can read what would have been set and
        // check that nothing was.
        return run(settings, [&](NetWork& work, auto done) { TimeSync::start(work, settings, clock, setter, done); });
    }

    // Every NetWork built by run is framed by this fake, so its listings and hang-ups are visible
    // to the tests.
    FakeDialUp dialUp;
    FakeSystemTimeSetter setter;
};

QByteArray popAnswer(const QByteArray& line)
{
    // STAT answers with 4 messages, which is the count the mailbox checks expect; every other
    // command simply gets +OK.
    return line == "STAT" ? "+OK 4 100\r\n" : "+OK\r\n";
}

QByteArray smtpAnswer(const QByteArray& line)
{
    // EHLO, RSET, MAIL, RCPT and the lone "." that ends the message get 250, and QUIT gets 221;
    // any other line, such as the message text after DATA, gets no answer at all.
    if (line == "DATA")
        return "354 go\r\n";
    return line.startsWith("EHLO") || line.startsWith("RSET") || line.startsWith("MAIL") || line.startsWith("RCPT")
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

    EXPECT_EQ(check(settings), 4);
    // The POP3 exchange is checked in full: log-in with the settings' user and password, one STAT,
    // then QUIT.
    EXPECT_EQ(pop3.received(), "USER alice\r\nPASS alicepw\r\nSTAT\r\nQUIT\r\n");

    EXPECT_TRUE(send(settings, QStringLiteral("Bob <bob@smtp.test>"), QStringLiteral("s")).ok);
    EXPECT_TRUE(smtp.received().startsWith("EHLO "));
    EXPECT_FALSE(smtp.received().startsWith("EHLO alice")) << "the greeting names the computer, not the user";
    // The envelope sender and the From header both use the return address, and RSET comes right
    // before MAIL.
    EXPECT_TRUE(smtp.received().contains("\r\nRSET\r\nMAIL FROM:<alice@example.test>\r\n"
                                          "RCPT TO:<bob@smtp.test>\r\nDATA\r\nFrom: <alice@example.test>\r\n"));

    // The clock sits one minute before the expected time of day, so the nearest-instant rule keeps
    // this clock's date.
    const FakeTimeSource clock(QDateTime(QDate(2027, 5, 6), QTime(14, 19, 0), QTimeZone(0)));
    EXPECT_TRUE(sync(settings, clock).ok);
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
    // The pointer array below follows this enum's order, so c.field picks the value to spoil; a
    // new Field needs a matching entry there.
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
        // A line break in the user name or password only affects the mailbox check, which reports
        // a count of 0 and the stated reason.
        if (c.field == User || c.field == Pas) {
            NetOutcome outcome;
            EXPECT_EQ(check(settings, &outcome), 0) << c.value;
            EXPECT_EQ(outcome.failure, QStringLiteral("a line break in the user name or password")) << c.value;
        }
        // Every other field only affects the send; a lone "\r" in the subject is rejected as well.
        if (c.field != Pas && c.field != User) {
            EXPECT_EQ(send(settings, address, subject).failure,
                QStringLiteral("a line break in the return address, recipient or subject"))
                << c.value;
        }
    }
    // Across all cases neither server saw a connection, so each check rejects the value before
    // dialling out.
    EXPECT_EQ(pop3.connections(), 0);
    EXPECT_EQ(smtp.connections(), 0);
}

// The mail message takes its security and log-in from the settings: a
// log-in with Security None never connects, and STARTTLS asked of a server
// that does not offer it ends after EHLO.
TEST_F(NetActions, MailMessageHonoursSecurityAndAuthentication)
{
    ScriptedServer pop3({"+OK\r\n", popAnswer});
    ScriptedServer smtp({"220 hi\r\n", smtpAnswer});
    ScriptedServer time({QByteArray("\xEB\x4B\x4F\x10", 4), {}, true});
    Settings settings;
    pointAt(settings, pop3, smtp, time);
    settings.SmtpAuth = true;
    settings.SmtpUser = QStringLiteral("alice");
    settings.SmtpPas = QStringLiteral("alicepw");
    // SmtpAuth with the default security is refused before any connection is made.
    EXPECT_EQ(send(settings, QStringLiteral("bob@smtp.test"), QStringLiteral("s")).failure,
        QStringLiteral("authentication needs a secure connection: choose STARTTLS or SSL/TLS"));
    EXPECT_EQ(smtp.connections(), 0);
    // The scripted EHLO answer lists no extensions, so the send stops after EHLO without sending
    // AUTH or MAIL.
    settings.SmtpSecurity = 1;
    EXPECT_EQ(send(settings, QStringLiteral("bob@smtp.test"), QStringLiteral("s")).failure,
        QStringLiteral("the server offers no STARTTLS"));
    EXPECT_FALSE(smtp.received().contains("AUTH"));
    EXPECT_FALSE(smtp.received().contains("MAIL"));
}

TEST_F(NetActions, NoUserPasswordOrServerMeansNoConnection)
{
    ScriptedServer pop3({"+OK\r\n", popAnswer});
    ScriptedServer smtp({"220 hi\r\n", smtpAnswer});
    ScriptedServer time({QByteArray("\xEB\x4B\x4F\x10", 4), {}, true});
    const FakeTimeSource clock;
    // Index 0 blanks the user name, 1 the password and 2 the POP3 server; SyncServer is blanked
    // every time, so sync always fails with "no server set".
    const char* const reasons[] = {"no user name or password", "no user name or password", "no server set"};
    for (int blank = 0; blank < 3; ++blank) {
        Settings settings;
        pointAt(settings, pop3, smtp, time);
        (blank == 0 ? settings.User : blank == 1 ? settings.Pas : settings.Server).clear();
        settings.SyncServer.clear();
        NetOutcome outcome;
        EXPECT_EQ(check(settings, &outcome), 0) << blank;
        EXPECT_EQ(outcome.failure, QString::fromLatin1(reasons[blank])) << blank;
        EXPECT_EQ(sync(settings, clock).failure, QStringLiteral("no server set"));
    }
    EXPECT_EQ(pop3.connections(), 0);
    EXPECT_TRUE(setter.instants().isEmpty());
}

TEST_F(NetActions, ATimeServerWithoutAnAnswerLeavesTheClockAlone)
{
    // An empty answer and a three-byte answer both end as "no time received", and neither one sets
    // the clock.
    for (const QByteArray& answer : {QByteArray(), QByteArray("\x01\x02\x03", 3)}) {
        ScriptedServer time({answer, {}, true});
        Settings settings;
        settings.SyncServer = QStringLiteral("127.0.0.1");
        settings.SyncPort = time.port();
        EXPECT_EQ(sync(settings, FakeTimeSource()).failure, QStringLiteral("no time received"));
        EXPECT_TRUE(setter.instants().isEmpty());
    }
}

// The frame goes around the work: a line dialled meanwhile is hung up
// before the action's own end hears how it went, also when it failed.
TEST_F(NetActions, TheLineIsHungUpBeforeTheActionEnds)
{
    // A server that never answers keeps the first mailbox check waiting, so the test can drop the
    // work midway.
    ScriptedServer silentPop3({"", {}});
    Settings settings;
    pointAt(settings, silentPop3, silentPop3, silentPop3);
    settings.BreakRC = true;
    settings.Timeout = 1;
    const DialUp::Connection line {QStringLiteral("/1"), QStringLiteral("gsm")};
    const DialUp::Connection second {QStringLiteral("/2"), QStringLiteral("gsm")};
    // Four listings, two per work: the first work goes from none to /1 and hangs up /1; the second
    // goes from /1 to /1 and /2 and hangs up /2, the last one listed.
    dialUp.setListings({{{}}, {{line}}, {{line}}, {{line, second}}});
    bool hungUpFirst = false;
    QPointer<NetWork> work = new NetWork(dialUp, settings);
    bool ended = false;
    MailboxCheck::start(*work, settings, nullptr, [&](qint32, const NetOutcome&) {
        hungUpFirst = dialUp.hungUp() == QStringList {QStringLiteral("/1")};
        ended = true;
    });
    // The server never answers: the program ends during the wait.
    QCoreApplication::processEvents();
    EXPECT_FALSE(ended);
    // Deleting the work by hand stands for the program ending during the wait: the frame still
    // takes its after listing and hangs up, but the callback is not called.
    delete work.data();
    EXPECT_FALSE(ended) << "a work dropped early ends nothing";
    EXPECT_EQ(dialUp.hungUp(), QStringList {QStringLiteral("/1")}) << "but hangs up its line";

    ScriptedServer refusing({"-ERR go away\r\n", {}});
    settings.Port = refusing.port();
    const NetOutcome outcome = run(settings, [&](NetWork& w, auto done) {
        MailboxCheck::start(w, settings, nullptr, [&, done](qint32, const NetOutcome& o) {
            // Set inside the callback, so it is true only if /2 was already hung up when the
            // outcome was delivered.
            hungUpFirst = dialUp.hungUp() == QStringList({QStringLiteral("/1"), QStringLiteral("/2")});
            done(o);
        });
    });
    EXPECT_EQ(outcome.failure, QStringLiteral("refused: -ERR go away"));
    EXPECT_TRUE(hungUpFirst);
}

// The Connection page's Test buttons: the count, a greeting without a
// message, the server's time against the local clock; nothing is set.
TEST_F(NetActions, ServerTestsSayWhatTheServerDid)
{
    // ServerTest tells its result through the finished signal; a second start while one is running
    // returns false and starts nothing.
    ScriptedServer pop3({"+OK\r\n", popAnswer});
    ScriptedServer smtp({"220 hi\r\n", smtpAnswer});
    ScriptedServer time({QByteArray("\xEB\x4B\x4F\x10", 4), {}, true}); // 2025-02-03 14:20:00 UTC
    Settings settings;
    pointAt(settings, pop3, smtp, time);
    // The clock reads 15:21:01.500 at UTC+1, 61.5 s after the time in the expected text; the
    // report rounds down to 1 minute 1 second.
    const FakeTimeSource clock(QDateTime(QDate(2025, 2, 3), QTime(15, 21, 1, 500), QTimeZone(3600)));
    ServerTest test(clock);
    const struct {
        ServerTest::Kind kind;
        const char* text;
    } cases[] = {
        {ServerTest::Kind::Pop3, "Logged in: the mailbox holds 4 messages."},
        {ServerTest::Kind::Smtp, "The mail server greeted back. Nothing was sent."},
        {ServerTest::Kind::Time,
            "The server's time is 2025-02-03 15:20:00, 1 minute 1 second behind this computer's clock. The clock was not set."},
    };
    for (const auto& c : cases) {
        std::optional<QString> text;
        const QMetaObject::Connection heard =
            QObject::connect(&test, &ServerTest::finished, [&](bool ok, const QString& t) { text = ok ? t : "failed " + t; });
        ASSERT_TRUE(test.start(c.kind, settings));
        EXPECT_TRUE(test.isRunning());
        EXPECT_FALSE(test.start(c.kind, settings)) << "a second press does nothing";
        waitUntil([&] { return text.has_value(); });
        QObject::disconnect(heard);
        EXPECT_EQ(text.value_or(QString()), QString::fromLatin1(c.text));
    }
    // One connection per mail server shows that the refused second start did not connect.
    EXPECT_EQ(pop3.connections(), 1);
    EXPECT_EQ(smtp.connections(), 1);
    EXPECT_FALSE(smtp.received().contains("MAIL")) << smtp.received().constData();
    EXPECT_TRUE(smtp.received().endsWith("QUIT\r\n"));
    EXPECT_TRUE(setter.instants().isEmpty());

    const struct {
        qint64 seconds;
        const char* text;
    } spans[] = {{0, "0 seconds"}, {1, "1 second"}, {-61, "1 minute 1 second"}, {90061, "1 day 1 hour 1 minute 1 second"},
        {7200, "2 hours"}};
    for (const auto& s : spans)
        EXPECT_EQ(ServerTest::span(s.seconds), QString::fromLatin1(s.text)) << s.seconds;
}

} // namespace
