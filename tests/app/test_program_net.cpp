// The real program against the real servers: a hive naming dovecot, exim and
// xinetd, and a private system bus on which dbusmock plays timedated. A
// mailbox check, a mail message and a time synchronisation fall due a few
// seconds after the start.
#include "platform/FileHive.h"
#include "platform/QtKeychainSecretStore.h"
#include "platform/Registry.h"
#include "settings/MailPasswords.h"
#include "settings/Settings.h"
#include "settings/SettingsStore.h"
#include "tests/app/KalvexProcess.h"
#include "tests/common/KeyringBus.h"
#include "tests/common/NetServers.h"
#include "tests/common/PrivateBus.h"
#include "tests/common/ScriptedServer.h"
#include "tests/common/TestApplication.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <cstdlib>


namespace {

// Builds the fields every event here shares; the time keeps whole seconds only, so a due time of
// 10:00:05.750 is written as 10:00:05, and callers pass UTC values because the program is started
// with TZ=UTC.
QJsonObject event(const char* name, int type, const QDateTime& due)
{
    return {{"EvName", name}, {"EvType", type}, {"EvDate", due.date().toString(Qt::ISODate)},
        {"EvTime", due.time().toString(QStringLiteral("HH:mm:ss"))}};
}

TEST(ProgramNetwork, MailboxCheckMailMessageAndTimeSyncAgainstRealServers)
{
    ensureTestApplication<QCoreApplication>();
    // When canRun says the servers cannot be started, the test is skipped rather than failed.
    if (!NetServers::canRun())
        GTEST_SKIP() << "the real servers need root";
    NetServers servers; // the time server answers 2027-01-31 09:00:00 UTC
    ASSERT_TRUE(servers.isValid()) << qPrintable(servers.error());
    PrivateBus bus;
    ASSERT_TRUE(bus.isValid()) << qPrintable(bus.error());
    const QString timedate = QStringLiteral("org.freedesktop.timedate1");
    // The SetTime call checked further down goes to this mock timedated on the private bus, where
    // the test can read it back as a recorded call.
    ASSERT_TRUE(bus.startTemplate(QStringLiteral("timedated"), timedate)) << qPrintable(bus.error());
    KalvexProcess kvx;
    ASSERT_TRUE(kvx.isValid());

    ASSERT_TRUE(kvx.writeSettings([&](Settings& settings) {
        settings.Server = settings.SMTPServer = settings.SyncServer = QStringLiteral("127.0.0.1");
        settings.Port = servers.pop3Port();
        settings.SMTPPort = servers.smtpPort();
        settings.SyncPort = servers.timePort();
        settings.User = QStringLiteral("alice");
        settings.Pas = QStringLiteral("alicepw");
        settings.ReturnAddress = QStringLiteral("alice@example.test");
    }));
    // The program runs in UTC, so the due times and the clock it sets are
    // read the same way here.
    const QDateTime start = QDateTime::currentDateTimeUtc();
    // Kept apart because the last check expects the remaining event on the day after this date,
    // which stays right even if the test starts just before midnight.
    const QDateTime mailboxDue = start.addSecs(8);
    QJsonObject mailbox = event("Mail check", 3, mailboxDue);
    mailbox.insert("EvRec", true);
    mailbox.insert("EvRecDays", 1);
    QJsonObject message = event("Report", 6, start.addSecs(9));
    message.insert("EvDelete", true);
    message.insert("EvMMAddress", "Bob <bob@smtp.test>");
    message.insert("EvMMSubj", "Weekly report");
    // The middle line begins with a dot and the lines end in a bare \n; the expected delivery
    // below shows the dot kept single and every line ended by \r\n.
    message.insert("EvMMBody", "first line\n.dot line\nlast line");
    QJsonObject sync = event("Clock", 5, start.addSecs(10));
    sync.insert("EvDelete", true);
    ASSERT_TRUE(KalvexProcess::kvxdat({QStringLiteral("write"), kvx.eventFile()}, QJsonDocument(QJsonArray{mailbox, message, sync}).toJson()));

    // The environment is built from an empty one plus what the private bus supplies, so the
    // program runs without the test's own variables.
    QProcessEnvironment env = bus.environment(QProcessEnvironment());
    env.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    // Turns on info output for the notifications category, which is where the mailbox count the
    // test waits for appears on stderr.
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("kalvex.notifications.info=true"));
    QProcess* p = kvx.start(env);

    QByteArray err;
    const bool notified = KalvexProcess::waitFor(
        [&] {
            // readAllStandardError drains what it returns, so the text is accumulated; matching
            // only the newest chunk would miss a line split across two reads.
            err += p->readAllStandardError();
            return err.contains(" New messages:3");
        },
        30000);
    EXPECT_TRUE(notified) << err.constData();
    // Stricter than the wait: the event's name and the count must sit on one line that ends with a
    // newline.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("notification: Mail check - [^\\n]* New messages:3\\n"))
                    .match(QString::fromUtf8(err))
                    .hasMatch())
        << err.constData();

    // Waits up to 30 s for one delivered message and returns its text as stored after delivery.
    const QByteArray delivered = servers.waitForDelivery(1, 30000);
    // Return-path and Envelope-to lead the delivered text, ahead of the program's headers; Date
    // must carry +0000 because the program runs in UTC, and Content-Type holds exactly 24 spaces
    // before charset.
    const QRegularExpression expected(QStringLiteral("^Return-path: <alice@example.test>\r\n"
                                                     "Envelope-to: bob@smtp.test\r\n"
                                                     "From: <alice@example.test>\r\n"
                                                     "Date: \\w{3}, \\d\\d \\w{3} \\d{4} \\d\\d:\\d\\d:\\d\\d \\+0000\r\n"
                                                     "Message-ID: <[0-9a-z.]+@[^>]+>\r\n"
                                                     "To: Bob <bob@smtp.test>\r\n"
                                                     "Subject: Weekly report\r\n"
                                                     "X-Mailer: Kalvex! 4.2\r\n"
                                                     "Mime-Version: 1.0\r\n"
                                                     "Content-Type: text/plain; {24}charset=us-ascii\r\n"
                                                     "\r\n"
                                                     "first line\r\n"
                                                     "\\.dot line\r\n"
                                                     "last line\r\n$"));
    EXPECT_TRUE(expected.match(QString::fromUtf8(delivered)).hasMatch()) << delivered.constData();

    const QList<PrivateBus::Call> calls =
        bus.waitForCalls(timedate, QStringLiteral("/org/freedesktop/timedate1"), QStringLiteral("SetTime"), 1, 30000);
    ASSERT_EQ(calls.size(), 1) << err.constData();
    // The first SetTime argument is in microseconds since the epoch, as timedate1 defines it;
    // dividing by 1000 gives milliseconds, so 1,000,000 becomes 1,000 ms.
    const QDateTime set = QDateTime::fromMSecsSinceEpoch(calls.first().args.at(0).toLongLong() / 1000, Qt::UTC);
    EXPECT_EQ(set.time(), QTime(9, 0)) << "the server's time of day";
    // The server's time of day on the day nearest to the computer's clock
    // (after 21:00 UTC that is tomorrow's 09:00).
    EXPECT_LE(std::abs(set.secsTo(start.addSecs(10))), 12 * 3600 + 60) << qPrintable(set.toString(Qt::ISODate));
    // In timedate1's SetTime the second argument is the relative flag and the third the
    // interactive one; both false means an absolute time set without asking the user.
    EXPECT_FALSE(calls.first().args.at(1).toBool());
    EXPECT_FALSE(calls.first().args.at(2).toBool());

    // The mailbox check moved a day on; the two others were deleted.
    QJsonArray left;
    // Completing and saving follow the actions, so the file is polled until only one event is left
    // rather than read once.
    KalvexProcess::waitFor([&] {
        left = KalvexProcess::dumpEvents(kvx.eventFile());
        return left.size() == 1;
    });
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left.at(0).toObject().value("EvName").toString(), QStringLiteral("Mail check"));
    EXPECT_EQ(left.at(0).toObject().value("EvDate").toString(), mailboxDue.date().addDays(1).toString(Qt::ISODate));

    // stop must succeed before the exit code is read; a code of 0 is expected after a normal
    // shutdown.
    ASSERT_TRUE(KalvexProcess::stop(p));
    EXPECT_EQ(p->exitCode(), 0);
}

// A hive asking for POP3S and for SMTP with STARTTLS and authentication,
// as alice, of the TLS servers.
void askForTls(Settings& settings, const NetServers& servers)
{
    // Both servers share one TLS address, and the SMTP user is the POP3 user; the passwords are
    // left to each caller so a test can keep them in the hive or in the keyring.
    settings.Server = settings.SMTPServer = NetServers::tlsAddress();
    settings.Port = servers.pop3sPort();
    settings.Pop3Security = 2;
    settings.SMTPPort = servers.submissionPort();
    settings.SmtpSecurity = 1;
    settings.SmtpAuth = true;
    settings.SmtpUser = settings.User = QStringLiteral("alice");
    settings.ReturnAddress = QStringLiteral("alice@example.test");
}

// A mailbox check due in 7 s and a message in 8 s; the program runs with
// the test authority trusted (through the variable that only tests set)
// until the check has counted the mailbox, and the message must arrive
// with its subject and body and no line may say that something failed.
void expectMailOverTls(KalvexProcess& kvx, NetServers& servers, const char* subject, const char* body,
    QProcessEnvironment env = {})
{
    // The mailbox check falls due at start + 7 s and the message one second later, both in UTC
    // like the program's clock.
    const QDateTime start = QDateTime::currentDateTimeUtc();
    QJsonObject message = event("Report", 6, start.addSecs(8));
    message.insert("EvMMAddress", "bob@smtp.test");
    message.insert("EvMMSubj", subject);
    message.insert("EvMMBody", body);
    ASSERT_TRUE(KalvexProcess::kvxdat({QStringLiteral("write"), kvx.eventFile()},
        QJsonDocument(QJsonArray{event("Mail check", 3, start.addSecs(7)), message}).toJson()));

    env.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("kalvex.notifications.info=true"));
    // Points the program at the test servers' CA certificate so their TLS certificates can be
    // verified.
    env.insert(QStringLiteral("KALVEX_TEST_CA_FILE"), servers.tlsFile(QStringLiteral("ca.crt")));
    QProcess* p = kvx.start(env);
    QByteArray err;
    EXPECT_TRUE(KalvexProcess::waitFor(
        [&] {
            err += p->readAllStandardError();
            // Both pieces must appear somewhere in the accumulated stderr, not necessarily on the
            // same line.
            return err.contains("Mail check - ") && err.contains(" New messages:3");
        },
        30000))
        << err.constData();
    // Waits for one message delivered by the TLS SMTP server rather than the plain one.
    const QByteArray delivered = servers.waitForDelivery(1, 30000, QStringLiteral("smtptls"));
    EXPECT_TRUE(delivered.contains("\r\nSubject: " + QByteArray(subject) + "\r\n")) << delivered.constData();
    // The body must be the whole text after the blank line that closes the headers, ended by a
    // single \r\n.
    EXPECT_TRUE(delivered.endsWith("\r\n\r\n" + QByteArray(body) + "\r\n")) << delivered.constData();
    EXPECT_FALSE(err.contains("Failed:")) << err.constData();
    ASSERT_TRUE(KalvexProcess::stop(p));
}

// The hive holds the passwords (scrambled): the mailbox check counts over
// TLS, the message goes out after the log-in.
TEST(ProgramNetwork, MailOverTlsWithAuthenticationAgainstRealServers)
{
    ensureTestApplication<QCoreApplication>();
    if (!NetServers::canRun())
        GTEST_SKIP() << "the real servers need root";
    // Only the two TLS servers are started for this test.
    NetServers servers({QStringLiteral("pop3tls"), QStringLiteral("smtptls")});
    ASSERT_TRUE(servers.isValid()) << qPrintable(servers.error());
    KalvexProcess kvx;
    ASSERT_TRUE(kvx.isValid());
    ASSERT_TRUE(kvx.writeSettings([&](Settings& settings) {
        askForTls(settings, servers);
        // The same password serves the POP3 and the SMTP log-in.
        settings.Pas = settings.SmtpPas = QStringLiteral("alicepw");
    }));
    expectMailOverTls(kvx, servers, "Over TLS", "sent securely");
}

// The same with both passwords in a real GNOME Keyring instead: the
// program reads them there for the check and the message, and the hive
// holds no password before or after.
TEST(ProgramNetwork, MailOverTlsWithPasswordsFromTheKeyring)
{
    ensureTestApplication<QCoreApplication>();
    if (!NetServers::canRun())
        GTEST_SKIP() << "the real servers need root";
    KeyringBus keyring;
    ASSERT_TRUE(keyring.isValid()) << qPrintable(keyring.error());
    NetServers servers({QStringLiteral("pop3tls"), QStringLiteral("smtptls")});
    ASSERT_TRUE(servers.isValid()) << qPrintable(servers.error());
    KalvexProcess kvx;
    ASSERT_TRUE(kvx.isValid());
    // A copy of the settings as written, passwords empty, so the keyring entries below are named
    // from the same values the program reads.
    Settings hive;
    ASSERT_TRUE(kvx.writeSettings([&](Settings& settings) {
        askForTls(settings, servers);
        settings.Pas = settings.SmtpPas = QString();
        hive = settings;
    }));
    QtKeychainSecretStore store;
    // Stores alicepw in the keyring under each of the two entries; answerOf gets a lambda taking a
    // context object and a Done callback, and its result carries ok and error, checked for every
    // entry.
    for (const auto which : {MailPasswords::Which::Pop3, MailPasswords::Which::Smtp}) {
        const auto written = answerOf([&](QObject* c, SecretStore::Done d) {
            store.write(MailPasswords::entry(which, hive), QStringLiteral("alicepw"), c, d);
        });
        ASSERT_TRUE(written.ok) << qPrintable(written.error);
    }
    QProcessEnvironment env;
    // The program's session bus is the keyring's bus, where the passwords were just stored.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), keyring.bus().address());
    expectMailOverTls(kvx, servers, "Keyring", "password from the keyring", env);

    FileHive file(kvx.hivePath());
    Registry reg(file);
    // The hive is opened directly, and the settings key must already exist.
    ASSERT_TRUE(reg.openKey(SettingsStore::KeyPath, false));
    for (const char* name : {"Pas", "SmtpPas"})
        EXPECT_EQ(reg.readStringData(QString::fromLatin1(name)).value_or("?"), QByteArray()) << name;
    QFile text(kvx.hivePath());
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    // A raw search of the whole file catches the password stored under any other name as well.
    EXPECT_FALSE(text.readAll().contains("alicepw"));
}

// SIGTERM while a mailbox check waits on a server that never answers: the
// program leaves within a second, completes the event once and writes its
// clock settings.
TEST(ProgramNetwork, SigtermDuringAWaitEndsTheProgramWithinASecond)
{
    ensureTestApplication<QCoreApplication>();
    // Accepts connections on a free localhost port but never sends anything, so the mailbox check
    // waits for a greeting.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    KalvexProcess kvx;
    ASSERT_TRUE(kvx.isValid());
    ASSERT_TRUE(kvx.writeSettings([&](Settings& settings) {
        settings.Server = QStringLiteral("127.0.0.1");
        settings.Port = silent.serverPort();
        settings.User = QStringLiteral("alice");
        settings.Pas = QStringLiteral("alicepw");
        settings.Timeout = 5;
    }));
    const QDateTime due = QDateTime::currentDateTimeUtc().addSecs(5);
    QJsonObject mailbox = event("Mail check", 3, due);
    mailbox.insert("EvRec", true);
    mailbox.insert("EvRecDays", 1);
    ASSERT_TRUE(KalvexProcess::kvxdat({QStringLiteral("write"), kvx.eventFile()}, QJsonDocument(QJsonArray{mailbox}).toJson()));

    QProcessEnvironment env;
    env.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    QProcess* p = kvx.start(env);
    // A pending connection shows the check has started and is now waiting on the server.
    ASSERT_TRUE(KalvexProcess::waitFor([&] { return silent.hasPendingConnections(); }, 30000))
        << p->readAllStandardError().constData();
    // Taken from the server so its state can be watched once the program has ended.
    QTcpSocket* waiting = silent.nextPendingConnection();
    QElapsedTimer sinceSignal;
    sinceSignal.start();
    // stop is allowed up to 10 s, but the check after it requires the exit within one second.
    ASSERT_TRUE(KalvexProcess::stop(p, 10000));
    EXPECT_LT(sinceSignal.elapsed(), 1000);
    EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p->exitCode(), 0);
    EXPECT_TRUE(KalvexProcess::waitFor([&] { return waiting->state() == QAbstractSocket::UnconnectedState; }, 2000))
        << "the program's end closed its connection";

    const QJsonArray left =
        KalvexProcess::dumpEvents(kvx.eventFile());
    ASSERT_EQ(left.size(), 1);
    // A single completion moves the daily event exactly one day on; completing it twice would put
    // it two days after the due date.
    EXPECT_EQ(left.at(0).toObject().value("EvDate").toString(), due.date().addDays(1).toString(Qt::ISODate))
        << "completed once";
    FileHive hive(kvx.hivePath());
    // Only the presence of ClockLeft is checked, not its value.
    EXPECT_TRUE(hive.value(SettingsStore::KeyPath, QStringLiteral("ClockLeft")).has_value());
}

// A mailbox check on a server that never answers and a mail message whose
// server stalls after the message's final dot wait for their servers; a
// program due three seconds after them starts at its second all the same.
TEST(ProgramNetwork, ALaunchDueDuringNetworkWaitsRunsOnTime)
{
    ensureTestApplication<QCoreApplication>();
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    // Greets, answers DATA with 354 and EHLO, RSET, MAIL and RCPT with 250; every other line, the
    // body and its final dot included, gets an empty reply, so the message waits after its dot.
    ScriptedServer stalling({"220 hi\r\n", [](const QByteArray& line) -> QByteArray {
                                 if (line == "DATA")
                                     return "354 go\r\n";
                                 return line.startsWith("EHLO") || line.startsWith("RSET") || line.startsWith("MAIL")
                                         || line.startsWith("RCPT")
                                     ? "250 ok\r\n"
                                     : ""; // the final dot gets no answer
                             }});
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString stamp = dir.filePath(QStringLiteral("launched"));
    KalvexProcess kvx;
    ASSERT_TRUE(kvx.isValid());
    ASSERT_TRUE(kvx.writeSettings([&](Settings& settings) {
        settings.Server = settings.SMTPServer = QStringLiteral("127.0.0.1");
        settings.Port = silent.serverPort();
        settings.SMTPPort = stalling.port();
        settings.User = QStringLiteral("alice");
        settings.Pas = QStringLiteral("alicepw");
        settings.ReturnAddress = QStringLiteral("alice@example.test");
        settings.Timeout = 5;
    }));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Rounds down to the whole second before adding 6 s: at 12:00:00.742 the due time is
    // 12:00:06.000, so the launch's second starts exactly at due + 3 s.
    const QDateTime due = now.addMSecs(-now.time().msec()).addSecs(6);
    QJsonObject message = event("Report", 6, due);
    message.insert("EvMMAddress", "bob@smtp.test");
    message.insert("EvMMBody", "body");
    QJsonObject launch = event("Stamp", 1, due.addSecs(3));
    launch.insert("EvPath", "/bin/sh");
    // The shell writes the time in seconds and nanoseconds, such as 1801040409.123456789, followed
    // by a newline, into the stamp file.
    launch.insert("EvParam", QStringLiteral("-c \"date +%s.%N > '%1'\"").arg(stamp));
    ASSERT_TRUE(KalvexProcess::kvxdat({QStringLiteral("write"), kvx.eventFile()},
        QJsonDocument(QJsonArray{event("Mail check", 3, due), message, launch}).toJson()));

    QProcessEnvironment env;
    env.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    QProcess* p = kvx.start(env);
    QByteArray err;
    const bool launched = KalvexProcess::waitFor(
        [&] {
            err += p->readAllStandardError();
            QFile file(stamp);
            // Only a stamp ending in a newline counts, so a file still being written is not read
            // early.
            return file.open(QIODevice::ReadOnly) && file.readAll().endsWith('\n');
        },
        30000);
    ASSERT_TRUE(launched) << err.constData();
    // When the launch has run, the mailbox check still has its connection pending and the message
    // is still waiting after its dot.
    EXPECT_TRUE(silent.hasPendingConnections()) << "the mailbox check is waiting";
    EXPECT_TRUE(stalling.received().endsWith("\r\n.\r\n")) << "the mail message is waiting after its dot";
    QFile file(stamp);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const double ranAt = file.readAll().trimmed().toDouble();
    const double dueAt = double(due.addSecs(3).toSecsSinceEpoch());
    EXPECT_GE(ranAt, dueAt);
    // The launch must start within its own second: for a due second of 100 the stamp must lie in
    // [100, 101).
    EXPECT_LT(ranAt, dueAt + 1.0) << "the launch ran " << ranAt - dueAt << " s after its second";
    ASSERT_TRUE(KalvexProcess::stop(p));
    EXPECT_EQ(p->exitCode(), 0);
}

} // namespace
