// The network actions inside the real main window and firing, against
// scripted and real servers: the notification of a mailbox check, other
// events firing on time while network actions wait, a second firing of the
// same kind during a wait, the failure lines and the kept mail, leaving the
// program during a wait, and the Properties dialog open across the end of a
// wait.
#include "actions/TkvxNotifForm.h"
#include "app/TkvxForm.h"
#include "editing/CfgConnectSheet.h"
#include "platform/FakeSecretStore.h"
#include "platform/QtKeychainSecretStore.h"
#include "settings/Encryptit.h"
#include "settings/MailPasswords.h"
#include "tests/app/FormFixture.h"
#include "tests/common/FullBacklog.h"
#include "tests/common/KeyringBus.h"
#include "tests/common/NetServers.h"
#include "tests/common/ScriptedServer.h"
#include "tests/common/WaitUntil.h"

#include <QElapsedTimer>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTcpServer>
#include <QTimeZone>

namespace {

const QDate kDay(2027, 2, 1);

// Event files of mailbox checks: each name at its time of day, recurring
// daily, with its own sound.
void writeMailboxChecks(const QString& folder, const QList<std::pair<QString, QTime>>& events)
{
    EvTable table;
    for (const auto& [name, time] : events) {
        table.append();
        table.setString(EvField::EvName, name);
        table.setDate(EvField::EvDate, kDay);
        table.setTime(EvField::EvTime, time);
        table.setInteger(EvField::EvType, int(EventType::CheckMailbox));
        table.setString(EvField::EvCS, QStringLiteral("/sounds/") + name + QStringLiteral(".wav"));
        table.setBool(EvField::EvRec, true);
        table.setInteger(EvField::EvRecDays, 1);
        table.post();
    }
    ASSERT_TRUE(EventStore(table, folder).SaveEvents());
}

// The dates the events in the file now hold, by name.
QMap<QString, QDate> datesInFile(const QString& folder)
{
    EvTable table;
    EventStore(table, folder).LoadEvents();
    QMap<QString, QDate> dates;
    for (int i = 0; i < table.recordCount(); ++i)
        dates.insert(table.recordAt(i).asString(EvField::EvName), table.recordAt(i).asDate(EvField::EvDate));
    return dates;
}

QByteArray popAnswer(const QByteArray& line)
{
    return line == "STAT" ? "+OK 4 100\r\n" : "+OK\r\n";
}

class NetworkFormTest : public FormTest {
protected:
    void SetUp() override { time.set(QDateTime(kDay, QTime(9, 0))); }

    void pointAt(TkvxForm& form, const ScriptedServer& pop3)
    {
        form.Server = QStringLiteral("127.0.0.1");
        form.Port = pop3.port();
        form.User = QStringLiteral("alice");
        form.Pas = QStringLiteral("alicepw");
    }
    // Moves the fake clock to the time a second at a time, letting the alarm
    // clock look at each: time passes, the clock is not set.
    void goOff(TkvxForm& form, QTime at)
    {
        const QDateTime target(kDay, at);
        while (time.now() < target) {
            time.set(std::min(time.now().addSecs(1), target));
            form.AlarmClock.testNow();
        }
    }
    // The network work goes on after the firing; this waits for its end.
    static bool idle(const TkvxForm& form)
    {
        return waitUntil([&] { return !form.CheckingMail && !form.SendingMail && !form.SyncingTime; }, 10000);
    }
    static QStringList lines(const TkvxNotifForm& notif)
    {
        QStringList out;
        for (int i = 0; i < notif.kvxList->count(); ++i)
            out << notif.kvxList->item(i)->text();
        return out;
    }
};

TEST_F(NetworkFormTest, MessagesFoundGiveTheSoundAndTheLineAndTheEventRecurs)
{
    writeMailboxChecks(folder.path(), {{QStringLiteral("Mail"), QTime(9, 0, 5)}});
    TkvxForm form(services());
    TkvxNotifForm notif(form);
    ScriptedServer pop3({"+OK\r\n", popAnswer, false, -1, 20});
    pointAt(form, pop3);

    goOff(form, QTime(9, 0, 5));
    EXPECT_TRUE(lines(notif).isEmpty()) << "the line waits for the server";
    ASSERT_TRUE(idle(form));
    EXPECT_EQ(pop3.connections(), 1);
    EXPECT_EQ(form.NewMessageCount, 4);
    EXPECT_EQ(sound.playedFiles(), QStringList{QStringLiteral("/sounds/Mail.wav")});
    ASSERT_EQ(lines(notif).size(), 1);
    EXPECT_TRUE(lines(notif).first().startsWith(QStringLiteral("Mail - ")));
    EXPECT_TRUE(lines(notif).first().endsWith(QStringLiteral(" New messages:4")));
    EXPECT_FALSE(form.CheckingMail);
    EXPECT_EQ(datesInFile(folder.path()).value(QStringLiteral("Mail")), kDay.addDays(1));
}

TEST_F(NetworkFormTest, AFailedCheckShowsWhyAndStillCompletes)
{
    writeMailboxChecks(folder.path(), {{QStringLiteral("Mail"), QTime(9, 0, 5)}});
    TkvxForm form(services());
    TkvxNotifForm notif(form);
    ScriptedServer pop3({"+OK\r\n", [](const QByteArray& line) -> QByteArray {
                             return line.startsWith("PASS") ? "-ERR [AUTH] Authentication failed.\r\n" : "+OK\r\n";
                         }});
    pointAt(form, pop3);

    goOff(form, QTime(9, 0, 5));
    ASSERT_TRUE(idle(form));
    EXPECT_EQ(pop3.connections(), 1);
    EXPECT_EQ(form.NewMessageCount, 0);
    EXPECT_TRUE(sound.playedFiles().isEmpty());
    EXPECT_EQ(lines(notif), QStringList{QStringLiteral("Mail - 09:00:05 Failed: login refused")});
    EXPECT_EQ(datesInFile(folder.path()).value(QStringLiteral("Mail")), kDay.addDays(1));
}

// While network actions wait for servers that say nothing, stall half-way
// or never take the connection, every other event fires at its second,
// and a second action of a busy kind does no network work.
struct WaitCase {
    const char* name;
    ScriptedServer::Script pop3;
    ScriptedServer::Script smtp;
    ScriptedServer::Script time;
};

void PrintTo(const WaitCase& c, std::ostream* out) { *out << c.name; }

class NetworkWaits : public NetworkFormTest, public ::testing::WithParamInterface<WaitCase> { };

TEST_P(NetworkWaits, OtherEventsFireOnTimeAndBusyFlagsHold)
{
    const WaitCase& c = GetParam();
    const bool backlog = QLatin1String(c.name) == QLatin1String("full_backlog");
    EvTable table;
    const struct {
        const char* name;
        EventType type;
        QTime at;
    } events[] = {
        {"Box", EventType::CheckMailbox, QTime(9, 0, 5)}, {"Mail", EventType::MailMessage, QTime(9, 0, 5)},
        {"Time", EventType::TimeSynchronization, QTime(9, 0, 5)}, {"One", EventType::Notification, QTime(9, 0, 6)},
        {"Box2", EventType::CheckMailbox, QTime(9, 0, 7)}, {"Two", EventType::Notification, QTime(9, 0, 7)},
        {"Time2", EventType::TimeSynchronization, QTime(9, 0, 7)}, {"Three", EventType::Notification, QTime(9, 0, 8)}};
    for (const auto& e : events) {
        table.append();
        table.setString(EvField::EvName, QString::fromLatin1(e.name));
        table.setDate(EvField::EvDate, kDay);
        table.setTime(EvField::EvTime, e.at);
        table.setInteger(EvField::EvType, int(e.type));
        table.setString(EvField::EvMMAddress, QStringLiteral("bob@smtp.test"));
        table.post();
    }
    ASSERT_TRUE(EventStore(table, folder.path()).SaveEvents());
    TkvxForm form(services());
    TkvxNotifForm notif(form);
    ScriptedServer pop3(c.pop3);
    ScriptedServer smtp(c.smtp);
    ScriptedServer time(c.time);
    std::optional<FullBacklog> full;
    if (backlog) {
        full.emplace();
        ASSERT_TRUE(full->isFull());
    }
    pointAt(form, pop3);
    form.SMTPServer = form.SyncServer = QStringLiteral("127.0.0.1");
    form.Port = backlog ? full->port() : pop3.port();
    form.SMTPPort = backlog ? full->port() : smtp.port();
    form.SyncPort = backlog ? full->port() : time.port();
    form.ReturnAddress = QStringLiteral("alice@example.test");
    form.Timeout = form.SyncTimeout = 1;

    QElapsedTimer clock;
    clock.start();
    goOff(form, QTime(9, 0, 5));
    EXPECT_TRUE(form.CheckingMail && form.SendingMail && form.SyncingTime);
    const std::pair<int, const char*> due[] = {{6, "One - 09:00:06"}, {7, "Two - 09:00:07"}, {8, "Three - 09:00:08"}};
    for (const auto& [second, line] : due) {
        goOff(form, QTime(9, 0, second));
        EXPECT_TRUE(lines(notif).contains(QString::fromLatin1(line))) << line << " fired at its second";
    }
    EXPECT_LT(clock.elapsed(), 5000) << "no firing waited for a server";
    if (!backlog)
        waitUntil([&] { return pop3.connections() + smtp.connections() + time.connections() >= 3; });
    EXPECT_TRUE(form.CheckingMail && form.SendingMail && form.SyncingTime) << "still waiting";
    if (!backlog) {
        EXPECT_EQ(pop3.connections(), 1) << "the second check did no network work";
        EXPECT_EQ(time.connections(), 1) << "nor did the second synchronisation";
    }
    EXPECT_EQ(lines(notif).size(), 3) << lines(notif).join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(clockSetter.instants().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Servers, NetworkWaits,
    ::testing::Values(WaitCase{"silent", {"", {}}, {"", {}}, {"", {}}},
        WaitCase{"stalling_mid_conversation",
            {"+OK\r\n", [](const QByteArray& line) -> QByteArray { return line.startsWith("USER") ? "+OK\r\n" : ""; }},
            {"220 hi\r\n",
                [](const QByteArray& line) -> QByteArray {
                    if (line == "DATA")
                        return "354 go\r\n";
                    return line.startsWith("EHLO") || line.startsWith("RSET") || line.startsWith("MAIL")
                            || line.startsWith("RCPT")
                        ? "250 ok\r\n"
                        : ""; // the final dot gets no answer
                }},
            {QByteArray("\xEB\x4B", 2), {}}},
        WaitCase{"full_backlog", {"", {}}, {"", {}}, {"", {}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Each failure shows as one line, "Name - hh:mm:ss Failed: " and a reason,
// against the real servers; a one-time mail message that was refused stays
// in the events, whatever its delete flag, while a recurring one moves on.
TEST_F(NetworkFormTest, FailuresShowAsOneLineAndARefusedMailIsKept)
{
    if (!NetServers::canRun())
        GTEST_SKIP() << "the real servers need root";
    NetServers servers({QStringLiteral("pop3"), QStringLiteral("smtp")});
    ASSERT_TRUE(servers.isValid()) << qPrintable(servers.error());
    ScriptedServer mute({QByteArray(), {}, true});
    quint16 deadPort = 0;
    {
        QTcpServer closed; // its port is free again when it goes
        closed.listen(QHostAddress::LocalHost);
        deadPort = closed.serverPort();
    }
    const struct {
        const char* name;
        EventType type;
        const char* to; // a mail message's recipient
        const char* password;
        quint16 port; // 0: the real server
        bool recurs;
        const char* reason; // how it starts
    } cases[] = {
        {"Wrong password", EventType::CheckMailbox, "", "wrong", 0, false, "login refused"},
        {"Mailbox gone", EventType::CheckMailbox, "", "alicepw", deadPort, false, "server not reachable"},
        {"Refused mail", EventType::MailMessage, "refuse@smtp.test", "", 0, false, "refused: 550 "},
        {"Deferred mail", EventType::MailMessage, "tempfail@smtp.test", "", 0, false, "refused: 451 "},
        {"Recurring refused", EventType::MailMessage, "refuse@smtp.test", "", 0, true, "refused: 550 "},
        {"Mail server gone", EventType::MailMessage, "bob@smtp.test", "", deadPort, false, "server not reachable"},
        {"No time", EventType::TimeSynchronization, "", "", mute.port(), false, "no time received"},
        {"Time server gone", EventType::TimeSynchronization, "", "", deadPort, false, "server not reachable"},
    };
    for (const auto& c : cases) {
        time.set(QDateTime(kDay, QTime(9, 0)));
        EvTable table;
        table.append();
        table.setString(EvField::EvName, QString::fromLatin1(c.name));
        table.setDate(EvField::EvDate, kDay);
        table.setTime(EvField::EvTime, QTime(9, 0, 5));
        table.setInteger(EvField::EvType, int(c.type));
        table.setString(EvField::EvMMAddress, QString::fromLatin1(c.to));
        table.setBool(EvField::EvDelete, true);
        table.setBool(EvField::EvRec, c.recurs);
        table.setInteger(EvField::EvRecDays, 1);
        table.post();
        ASSERT_TRUE(EventStore(table, folder.path()).SaveEvents());
        TkvxForm form(services());
        TkvxNotifForm notif(form);
        form.Server = form.SMTPServer = form.SyncServer = QStringLiteral("127.0.0.1");
        form.Port = c.port ? c.port : servers.pop3Port();
        form.SMTPPort = c.port ? c.port : servers.smtpPort();
        form.SyncPort = c.port;
        form.User = QStringLiteral("alice");
        form.Pas = QString::fromLatin1(c.password);
        form.ReturnAddress = QStringLiteral("alice@example.test");

        goOff(form, QTime(9, 0, 5));
        ASSERT_TRUE(idle(form)) << c.name;
        ASSERT_EQ(lines(notif).size(), 1) << c.name;
        const QString prefix =
            QString::fromLatin1(c.name) + QStringLiteral(" - 09:00:05 Failed: ") + QString::fromLatin1(c.reason);
        EXPECT_TRUE(lines(notif).first().startsWith(prefix)) << lines(notif).first().toStdString();
        const QMap<QString, QDate> dates = datesInFile(folder.path());
        const bool mail = c.type == EventType::MailMessage;
        EXPECT_EQ(dates.contains(QString::fromLatin1(c.name)), mail) << c.name << ": only a refused mail stays";
        if (mail) {
            EXPECT_EQ(dates.value(QString::fromLatin1(c.name)), c.recurs ? kDay.addDays(1) : kDay) << c.name;
        }
    }
    EXPECT_TRUE(servers.deliveredFiles().isEmpty());
}

// While the first check waits, the second event goes off: it finds
// CheckingMail set, does no network work, and is completed.
TEST_F(NetworkFormTest, ASecondCheckDuringTheWaitIsCompletedWithoutNetworkWork)
{
    writeMailboxChecks(folder.path(), {{QStringLiteral("First"), QTime(9, 0, 5)}, {QStringLiteral("Second"), QTime(9, 0, 6)}});
    TkvxForm form(services());
    TkvxNotifForm notif(form);
    ScriptedServer pop3({"+OK\r\n", popAnswer, false, -1, 300});
    pointAt(form, pop3);

    goOff(form, QTime(9, 0, 5));
    EXPECT_TRUE(form.CheckingMail);
    goOff(form, QTime(9, 0, 6));
    const QMap<QString, QDate> dates = datesInFile(folder.path());
    EXPECT_EQ(dates.value(QStringLiteral("First")), kDay.addDays(1)) << "completed at its firing";
    EXPECT_EQ(dates.value(QStringLiteral("Second")), kDay.addDays(1));
    ASSERT_TRUE(idle(form));
    EXPECT_EQ(pop3.connections(), 1);
    EXPECT_EQ(lines(notif).size(), 1);
    EXPECT_TRUE(lines(notif).first().startsWith(QStringLiteral("First - ")));
}

// Each network action runs inside the dial-up frame: a line that appeared
// during its work is hung up afterwards, whether the work succeeded or not
// (here no server answers at all).
TEST_F(NetworkFormTest, EachNetworkActionHangsUpTheLineItDialled)
{
    EvTable table;
    const struct {
        const char* name;
        EventType type;
    } events[] = {{"Time", EventType::TimeSynchronization}, {"Mail", EventType::MailMessage}, {"Box", EventType::CheckMailbox}};
    for (int i = 0; i < 3; ++i) {
        table.append();
        table.setString(EvField::EvName, QString::fromLatin1(events[i].name));
        table.setDate(EvField::EvDate, kDay);
        table.setTime(EvField::EvTime, QTime(9, 0, 5 + i));
        table.setInteger(EvField::EvType, int(events[i].type));
        table.setString(EvField::EvMMAddress, QStringLiteral("bob@smtp.test"));
        table.setBool(EvField::EvDelete, true);
        table.post();
    }
    ASSERT_TRUE(EventStore(table, folder.path()).SaveEvents());
    const DialUp::Connection lines[] = {{QStringLiteral("/1"), QStringLiteral("gsm")},
        {QStringLiteral("/2"), QStringLiteral("gsm")}, {QStringLiteral("/3"), QStringLiteral("pppoe")}};
    dialUp.setListings({{{}}, {{lines[0]}}, {{lines[0]}}, {{lines[0], lines[1]}}, {{lines[0], lines[1]}},
        {{lines[0], lines[1], lines[2]}}});
    TkvxForm form(services());
    TkvxNotifForm notif(form);
    form.BreakRC = true;
    form.User = form.Pas = QStringLiteral("x");
    form.Server = form.SMTPServer = form.SyncServer = QStringLiteral("127.0.0.1");
    form.Port = form.SMTPPort = form.SyncPort = 1; // nothing listens there

    for (int i = 0; i < 3; ++i) {
        goOff(form, QTime(9, 0, 5 + i));
        ASSERT_TRUE(idle(form));
    }
    EXPECT_EQ(dialUp.enumerations(), 6);
    EXPECT_EQ(dialUp.hungUp(), (QStringList{QStringLiteral("/1"), QStringLiteral("/2"), QStringLiteral("/3")}));
    EXPECT_TRUE(clockSetter.instants().isEmpty());
    EXPECT_EQ(datesInFile(folder.path()).keys(), QStringList{QStringLiteral("Mail")})
        << "the two others completed and deleted; the mail that did not go out stays";
    EXPECT_EQ(NetworkFormTest::lines(notif).size(), 3);
}

// The tray's Exit during a wait: the wait ends at once, the program leaves
// its loop within a second, the event is completed once and the clock
// settings are written.
TEST_F(NetworkFormTest, ExitDuringAWaitEndsItAtOnce)
{
    writeMailboxChecks(folder.path(), {{QStringLiteral("Mail"), QTime(9, 0, 5)}});
    auto form = std::make_unique<TkvxForm>(services());
    auto notif = std::make_unique<TkvxNotifForm>(*form);
    ScriptedServer silent({"", {}});
    pointAt(*form, silent);
    form->Timeout = 5;

    QElapsedTimer sinceExit;
    QTimer::singleShot(0, [&] { goOff(*form, QTime(9, 0, 5)); });
    QTimer::singleShot(200, [&] {
        sinceExit.start();
        form->ShutItemClick();
    });
    QApplication::exec();
    EXPECT_LT(sinceExit.elapsed(), 1000);
    EXPECT_EQ(silent.connections(), 1);
    EXPECT_TRUE(lines(*notif).isEmpty());
    notif.reset();
    form.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(silent.openConnections(), 0) << "the wait's connection went with the program";
    EXPECT_EQ(datesInFile(folder.path()).value(QStringLiteral("Mail")), kDay.addDays(1));
    EXPECT_TRUE(storedInteger(QStringLiteral("ClockLeft")).has_value());
}

// Properties opened during the wait and closed with OK or Cancel after the
// server has answered: the check runs once and its line shows beside the
// dialog; the firing completed its own event, never another one, and Cancel
// does not bring it back.
TEST_F(NetworkFormTest, PropertiesOpenAcrossTheEndOfAWaitIsSafe)
{
    for (const char* button : {"cfgOkButton", "cfgCancelButton"}) {
        writeMailboxChecks(folder.path(), {{QStringLiteral("Mail"), QTime(9, 0, 5)}, {QStringLiteral("Other"), QTime(10, 0)}});
        time.set(QDateTime(kDay, QTime(9, 0)));
        TkvxForm form(services());
        TkvxNotifForm notif(form);
        ScriptedServer pop3({"+OK\r\n", popAnswer, false, -1, 100});
        pointAt(form, pop3);

        bool answeredWhileOpen = false;
        goOff(form, QTime(9, 0, 5));
        answerNextModal([&](QWidget* dialog) {
            waitUntil([&] { return !form.CheckingMail; });
            answeredWhileOpen = pop3.openConnections() == 0 && lines(notif).size() == 1;
            dialog->findChild<QPushButton*>(QString::fromLatin1(button))->click();
        });
        form.PropItemClick();
        EXPECT_TRUE(answeredWhileOpen) << button << ": the wait ended while the dialog was open, its socket closed";
        EXPECT_EQ(pop3.connections(), 1) << button;
        ASSERT_EQ(lines(notif).size(), 1) << button;
        EXPECT_TRUE(lines(notif).first().endsWith(QStringLiteral(" New messages:4"))) << button;
        const QMap<QString, QDate> dates = datesInFile(folder.path());
        EXPECT_EQ(dates.value(QStringLiteral("Mail")), kDay.addDays(1)) << button;
        EXPECT_EQ(dates.value(QStringLiteral("Other")), kDay) << button;
        EXPECT_EQ(form.EventCount, 2) << button;
        EXPECT_FALSE(form.CheckingMail) << button;
    }
}

// The Connection page's Test buttons against the real servers and a dead
// port, with the values typed on the page, not the saved ones.
TEST_F(NetworkFormTest, TestButtonsTryTheServersAsThePageShowsThem)
{
    if (!NetServers::canRun())
        GTEST_SKIP() << "the real servers need root";
    NetServers servers; // the time server answers 2027-01-31 09:00:00 UTC
    ASSERT_TRUE(servers.isValid()) << qPrintable(servers.error());
    quint16 deadPort = 0;
    {
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost);
        deadPort = closed.serverPort();
    }
    time.set(QDateTime(QDate(2027, 1, 31), QTime(9, 0, 30), QTimeZone(0)));
    CfgConnectSheet page(time);
    page.show();
    page.cfgUserEdit->setText(QStringLiteral("alice"));
    page.cfgPasswordEdit->setText(QStringLiteral("alicepw"));
    page.cfgHostEdit->setText(QStringLiteral("127.0.0.1"));
    page.cfgSMTPHostEdit->setText(QStringLiteral("127.0.0.1"));
    page.SyncHostComboBox->setEditText(QStringLiteral("127.0.0.1"));
    page.cfgTimeoutEdit->setValue(1);
    const struct {
        QSpinBox* port;
        quint16 value;
        QPushButton* button;
        const char* text; // how the box's text starts
    } cases[] = {
        {page.cfgPortEdit, servers.pop3Port(), page.cfgPOP3TestButton, "Logged in: the mailbox holds 3 messages."},
        {page.cfgSMTPPortEdit, servers.smtpPort(), page.cfgSMTPTestButton, "The mail server greeted back."},
        {page.SyncPortEdit, servers.timePort(), page.SyncTestButton,
            "The server's time is 2027-01-31 09:00:00, 30 seconds behind this computer's clock."},
        {page.cfgPortEdit, deadPort, page.cfgPOP3TestButton, "Failed: server not reachable"},
        {page.cfgSMTPPortEdit, deadPort, page.cfgSMTPTestButton, "Failed: server not reachable"},
        {page.SyncPortEdit, deadPort, page.SyncTestButton, "Failed: server not reachable"},
    };
    for (const auto& c : cases) {
        c.port->setValue(c.value);
        if (QMessageBox* old = page.testResultBox())
            old->close();
        QCoreApplication::processEvents();
        c.button->click();
        c.button->click(); // a second press while the first runs does nothing
        ASSERT_TRUE(waitUntil([&] { return page.testResultBox() != nullptr; }, 10000)) << c.text;
        EXPECT_TRUE(page.testResultBox()->text().startsWith(QString::fromLatin1(c.text)))
            << page.testResultBox()->text().toStdString();
    }
    EXPECT_TRUE(servers.deliveredFiles().isEmpty()) << "the SMTP test sends nothing";
    page.cfgPasswordEdit->setText(QStringLiteral("wrong"));
    page.cfgPortEdit->setValue(servers.pop3Port());
    page.testResultBox()->close();
    QCoreApplication::processEvents();
    page.cfgPOP3TestButton->click();
    ASSERT_TRUE(waitUntil([&] { return page.testResultBox() != nullptr; }, 10000));
    EXPECT_EQ(page.testResultBox()->text(), QStringLiteral("Failed: login refused"));
}

// The main window's save hands the typed passwords to the real keyring and
// empties them in the hive once the keyring has them.
TEST_F(NetworkFormTest, ASaveMovesThePasswordsIntoTheKeyring)
{
    KeyringBus keyring;
    ASSERT_TRUE(keyring.isValid()) << qPrintable(keyring.error());
    QtKeychainSecretStore store;
    TkvxForm form(services(&store));
    form.User = form.SmtpUser = QStringLiteral("alice");
    form.Server = form.SMTPServer = QStringLiteral("127.0.0.1");
    form.Pas = QStringLiteral("alicepw");
    form.SmtpPas = QStringLiteral("smtppw");
    const Settings typed = form;
    const auto hivePassword = [&](const char* name) {
        Registry reg(hive);
        return reg.openKey(kKey, false) ? reg.readStringData(QString::fromLatin1(name)) : std::nullopt;
    };

    form.SaveSettings();
    EXPECT_EQ(hivePassword("Pas"), Encrypt("alicepw", PasswordKey)) << "kept until the keyring has it";
    ASSERT_TRUE(waitUntil([&] { return form.Pas.isEmpty() && form.SmtpPas.isEmpty(); }, 15000));
    EXPECT_EQ(hivePassword("Pas"), QByteArray());
    EXPECT_EQ(hivePassword("SmtpPas"), QByteArray());
    for (const auto& [which, password] : {std::pair{MailPasswords::Which::Pop3, QStringLiteral("alicepw")},
             std::pair{MailPasswords::Which::Smtp, QStringLiteral("smtppw")}}) {
        const auto read = answerOf([&, which = which](QObject* c, SecretStore::Done d) {
            store.read(MailPasswords::entry(which, typed), c, d);
        });
        EXPECT_EQ(read.secret, password) << qPrintable(read.error);
    }
}

// With the secret store, an empty password field stands for the stored
// password: the Test reads it there, or says why it cannot.
TEST_F(NetworkFormTest, TestReadsTheStoredPasswordForAnEmptyField)
{
    ScriptedServer pop3({"+OK\r\n", popAnswer});
    FakeSecretStore store;
    store.entries.insert(QStringLiteral("pop3:alice@127.0.0.1:%1").arg(pop3.port()), QStringLiteral("stored"));
    CfgConnectSheet page(time);
    page.setSecretStore(&store);
    page.show();
    page.cfgUserEdit->setText(QStringLiteral("alice"));
    page.cfgHostEdit->setText(QStringLiteral("127.0.0.1"));
    page.cfgPortEdit->setValue(pop3.port());
    page.cfgPOP3TestButton->click();
    ASSERT_TRUE(waitUntil([&] { return page.testResultBox() != nullptr; }, 10000));
    EXPECT_EQ(page.testResultBox()->text(), QStringLiteral("Logged in: the mailbox holds 4 messages."));
    EXPECT_TRUE(pop3.received().contains("PASS stored\r\n"));

    store.entries.clear();
    page.testResultBox()->close();
    QCoreApplication::processEvents();
    page.cfgPOP3TestButton->click();
    ASSERT_TRUE(waitUntil([&] { return page.testResultBox() != nullptr; }, 10000));
    EXPECT_EQ(page.testResultBox()->text(),
        QStringLiteral("The password for alice@127.0.0.1 could not be read from the secret store: "
                       "the store holds no entry for it"));
    EXPECT_EQ(pop3.connections(), 1);
}

} // namespace

namespace {

// A server whose certificate no authority on this computer vouches for: the
// Test shows the certificate and offers to trust it; trusted, the next Test
// logs in, and the trust goes with the settings. The SMTP Test logs in too.
TEST_F(NetworkFormTest, TestOffersToTrustAServersOwnCertificate)
{
    if (!NetServers::canRun())
        GTEST_SKIP() << "the real servers need root";
    NetServers servers({QStringLiteral("pop3tls"), QStringLiteral("smtptls")});
    ASSERT_TRUE(servers.isValid()) << qPrintable(servers.error());
    CfgConnectSheet page(time);
    const auto boxGone = [&page] {
        return waitUntil([&page] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return page.testResultBox() == nullptr;
        }, 5000);
    };
    page.show();
    page.cfgUserEdit->setText(QStringLiteral("alice"));
    page.cfgPasswordEdit->setText(QStringLiteral("alicepw"));
    page.cfgHostEdit->setText(NetServers::tlsAddress());
    page.cfgPOP3SecurityCombo->setCurrentIndex(2);
    page.cfgPortEdit->setValue(servers.pop3sPort());
    page.cfgTimeoutEdit->setValue(1);

    page.cfgPOP3TestButton->click();
    ASSERT_TRUE(waitUntil([&] { return page.testResultBox() != nullptr; }, 10000));
    const QString text = page.testResultBox()->text();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Failed: certificate refused: "))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Subject: localhost\nIssuer: Test CA\nValid from "))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\nSHA-256: "))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("Trust exactly this certificate for 127.0.0.2:%1?").arg(servers.pop3sPort())))
        << text.toStdString();
    auto* trust = page.testResultBox()->findChild<QPushButton*>(QStringLiteral("cfgTrustButton"));
    ASSERT_NE(trust, nullptr);
    trust->click();
    Settings stored;
    page.storeSettings(stored);
    EXPECT_EQ(stored.Pop3CertSha256.size(), 64);
    EXPECT_TRUE(text.contains(stored.Pop3CertSha256));

    ASSERT_TRUE(boxGone());
    page.cfgPOP3TestButton->click();
    ASSERT_TRUE(waitUntil([&] { return page.testResultBox() != nullptr; }, 10000));
    EXPECT_EQ(page.testResultBox()->text(), QStringLiteral("Logged in: the mailbox holds 3 messages."));
    page.testResultBox()->close();
    ASSERT_TRUE(boxGone());

    // SMTP over STARTTLS with its log-in, the same certificate trusted.
    page.cfgSMTPHostEdit->setText(NetServers::tlsAddress());
    page.cfgSMTPSecurityCombo->setCurrentIndex(1);
    page.cfgSMTPPortEdit->setValue(servers.submissionPort());
    page.cfgSMTPAuthCheckBox->setChecked(true);
    page.cfgSMTPUserEdit->setText(QStringLiteral("alice"));
    page.cfgSMTPPasswordEdit->setText(QStringLiteral("alicepw"));
    page.cfgSMTPTestButton->click();
    ASSERT_TRUE(waitUntil([&] { return page.testResultBox() != nullptr; }, 10000));
    auto* smtpTrust = page.testResultBox()->findChild<QPushButton*>(QStringLiteral("cfgTrustButton"));
    ASSERT_NE(smtpTrust, nullptr) << page.testResultBox()->text().toStdString();
    smtpTrust->click();
    ASSERT_TRUE(boxGone());
    page.cfgSMTPTestButton->click();
    ASSERT_TRUE(waitUntil([&] { return page.testResultBox() != nullptr; }, 10000));
    EXPECT_EQ(page.testResultBox()->text(), QStringLiteral("The mail server accepted the log-in. Nothing was sent."));
    EXPECT_TRUE(servers.deliveredFiles(QStringLiteral("smtptls")).isEmpty());
}

// A mailbox check whose password sits in a secret store that never answers:
// the check waits beside the schedule, with no connection, while the next
// event fires at its second.
TEST_F(NetworkFormTest, APendingPasswordReadHoldsBackNoOtherEvent)
{
    EvTable table;
    for (const auto& [name, type, at] : {std::tuple{"Box", EventType::CheckMailbox, QTime(9, 0, 5)},
             std::tuple{"One", EventType::Notification, QTime(9, 0, 6)}}) {
        table.append();
        table.setString(EvField::EvName, QString::fromLatin1(name));
        table.setDate(EvField::EvDate, kDay);
        table.setTime(EvField::EvTime, at);
        table.setInteger(EvField::EvType, int(type));
        table.post();
    }
    ASSERT_TRUE(EventStore(table, folder.path()).SaveEvents());
    FakeSecretStore store;
    store.holdAnswers = true;
    TkvxForm form(services(&store));
    TkvxNotifForm notif(form);
    ScriptedServer pop3({"+OK\r\n", popAnswer});
    pointAt(form, pop3);
    form.Pas.clear();

    goOff(form, QTime(9, 0, 5));
    EXPECT_TRUE(form.CheckingMail);
    EXPECT_EQ(store.calls, QStringList{QStringLiteral("read pop3:alice@127.0.0.1:%1").arg(pop3.port())});
    goOff(form, QTime(9, 0, 6));
    EXPECT_EQ(lines(notif), QStringList{QStringLiteral("One - 09:00:06")});
    EXPECT_TRUE(form.CheckingMail) << "still waiting for the store";
    EXPECT_EQ(pop3.connections(), 0);
}

// The password in a real GNOME Keyring: a keyring without the entry fails
// the check with its line and no connection; with the entry the check logs
// in; once the store has gone the next check fails with its line again.
TEST_F(NetworkFormTest, ChecksReadThePasswordFromTheKeyringAndSayWhenTheyCannot)
{
    KeyringBus keyring;
    ASSERT_TRUE(keyring.isValid()) << qPrintable(keyring.error());
    writeMailboxChecks(folder.path(), {{QStringLiteral("Box"), QTime(9, 0, 5)}, {QStringLiteral("Box2"), QTime(9, 0, 10)},
                                          {QStringLiteral("Box3"), QTime(9, 0, 15)}});
    QtKeychainSecretStore store;
    TkvxForm form(services(&store));
    TkvxNotifForm notif(form);
    ScriptedServer pop3({"+OK\r\n", popAnswer});
    pointAt(form, pop3);
    form.Pas.clear();
    const QString line = QStringLiteral(" Failed: The password for alice@127.0.0.1 could not be read from the secret store: ");

    goOff(form, QTime(9, 0, 5));
    ASSERT_TRUE(idle(form));
    EXPECT_EQ(lines(notif), QStringList{QStringLiteral("Box - 09:00:05") + line + QStringLiteral("the store holds no entry for it")});

    const auto written = answerOf([&](QObject* c, SecretStore::Done d) {
        store.write(MailPasswords::entry(MailPasswords::Which::Pop3, form), QStringLiteral("alicepw"), c, d);
    });
    ASSERT_TRUE(written.ok) << qPrintable(written.error);
    goOff(form, QTime(9, 0, 10));
    ASSERT_TRUE(idle(form));
    ASSERT_EQ(lines(notif).size(), 2);
    EXPECT_TRUE(lines(notif).at(1).endsWith(QStringLiteral(" New messages:4"))) << qPrintable(lines(notif).at(1));
    EXPECT_TRUE(pop3.received().contains("PASS alicepw\r\n"));

    ASSERT_TRUE(keyring.bus().stopKeyring());
    goOff(form, QTime(9, 0, 15));
    ASSERT_TRUE(idle(form));
    ASSERT_EQ(lines(notif).size(), 3);
    EXPECT_EQ(lines(notif).at(2), QStringLiteral("Box3 - 09:00:15") + line + QStringLiteral("no secret store answers"));
    EXPECT_EQ(pop3.connections(), 1);
}

} // namespace
