// The network actions inside the real main window and firing, against
// scripted servers: the notification of a mailbox check, a second firing of
// the same kind during a wait, leaving the program during a wait, and the
// Properties dialog open across the end of a wait.
#include "actions/TkvxNotifForm.h"
#include "app/TkvxForm.h"
#include "tests/app/FormFixture.h"
#include "tests/common/ScriptedServer.h"
#include "tests/common/WaitUntil.h"

#include <QElapsedTimer>
#include <QListWidget>
#include <QPushButton>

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
    EXPECT_EQ(pop3.connections(), 1);
    EXPECT_EQ(form.NewMessageCount, 4);
    EXPECT_EQ(sound.playedFiles(), QStringList{QStringLiteral("/sounds/Mail.wav")});
    ASSERT_EQ(lines(notif).size(), 1);
    EXPECT_TRUE(lines(notif).first().startsWith(QStringLiteral("Mail - ")));
    EXPECT_TRUE(lines(notif).first().endsWith(QStringLiteral(" New messages:4")));
    EXPECT_FALSE(form.CheckingMail);
    EXPECT_EQ(datesInFile(folder.path()).value(QStringLiteral("Mail")), kDay.addDays(1));
}

TEST_F(NetworkFormTest, AFailedCheckShowsNothingAndStillCompletes)
{
    writeMailboxChecks(folder.path(), {{QStringLiteral("Mail"), QTime(9, 0, 5)}});
    TkvxForm form(services());
    TkvxNotifForm notif(form);
    ScriptedServer pop3({"+OK\r\n", [](const QByteArray& line) -> QByteArray {
                             return line.startsWith("PASS") ? "-ERR [AUTH] Authentication failed.\r\n" : "+OK\r\n";
                         }});
    pointAt(form, pop3);

    goOff(form, QTime(9, 0, 5));
    EXPECT_EQ(pop3.connections(), 1);
    EXPECT_EQ(form.NewMessageCount, 0);
    EXPECT_TRUE(sound.playedFiles().isEmpty());
    EXPECT_TRUE(lines(notif).isEmpty());
    EXPECT_EQ(datesInFile(folder.path()).value(QStringLiteral("Mail")), kDay.addDays(1));
}

// While the first check waits, the second event is scheduled and goes off:
// it finds CheckingMail set, does no network work, and is completed.
TEST_F(NetworkFormTest, ASecondCheckDuringTheWaitIsCompletedWithoutNetworkWork)
{
    writeMailboxChecks(folder.path(), {{QStringLiteral("First"), QTime(9, 0, 5)}, {QStringLiteral("Second"), QTime(9, 0, 6)}});
    TkvxForm form(services());
    TkvxNotifForm notif(form);
    ScriptedServer pop3({"+OK\r\n", popAnswer, false, -1, 300});
    pointAt(form, pop3);

    bool busyDuringWait = false;
    QTimer::singleShot(100, [&] {
        busyDuringWait = form.CheckingMail;
        form.ScheduleNextEvent(); // as closing an editor would
        goOff(form, QTime(9, 0, 6));
    });
    goOff(form, QTime(9, 0, 5));
    EXPECT_TRUE(busyDuringWait);
    EXPECT_EQ(pop3.connections(), 1);
    EXPECT_EQ(lines(notif).size(), 1);
    EXPECT_TRUE(lines(notif).first().startsWith(QStringLiteral("First - ")));
    const QMap<QString, QDate> dates = datesInFile(folder.path());
    EXPECT_EQ(dates.value(QStringLiteral("First")), kDay.addDays(1));
    EXPECT_EQ(dates.value(QStringLiteral("Second")), kDay.addDays(1));
    EXPECT_FALSE(form.CheckingMail);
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

    for (int i = 0; i < 3; ++i)
        goOff(form, QTime(9, 0, 5 + i));
    EXPECT_EQ(dialUp.enumerations(), 6);
    EXPECT_EQ(dialUp.hungUp(), (QStringList{QStringLiteral("/1"), QStringLiteral("/2"), QStringLiteral("/3")}));
    EXPECT_TRUE(clockSetter.instants().isEmpty());
    EXPECT_TRUE(datesInFile(folder.path()).isEmpty()) << "all three completed and deleted";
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
    EXPECT_FALSE(form->CheckingMail);
    notif.reset();
    form.reset();
    EXPECT_EQ(datesInFile(folder.path()).value(QStringLiteral("Mail")), kDay.addDays(1));
    EXPECT_TRUE(storedInteger(QStringLiteral("ClockLeft")).has_value());
}

// Properties opened during the wait and closed with OK or Cancel after the
// server has answered: the check runs once and ends with its line, and the
// firing then completes its own event, never another one.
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
        QTimer::singleShot(50, [&] {
            answerNextModal([&](QWidget* dialog) {
                waitUntil([&] { return pop3.connections() == 1 && pop3.openConnections() == 0; });
                answeredWhileOpen = pop3.openConnections() == 0 && lines(notif).isEmpty();
                dialog->findChild<QPushButton*>(QString::fromLatin1(button))->click();
            });
            form.PropItemClick();
        });
        goOff(form, QTime(9, 0, 5));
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

} // namespace
