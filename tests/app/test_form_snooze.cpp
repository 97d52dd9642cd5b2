// Snoozing inside the real main window: the reminder it adds, saves and
// plans, and the reminder firing and going away, on a faked clock.
#include "actions/TkvxNotifForm.h"
#include "app/TkvxForm.h"
#include "scheduler/ZonedRecurrence.h"
#include "tests/app/FormFixture.h"
#include "tests/common/TimeZoneGuard.h"

#include <QAction>
#include <QListWidget>
#include <QMenu>

namespace {

// Day the first two tests put the fake clock on, and the date their saved reminders must carry.
const QDate kSnoozeDay(2027, 2, 1);

// Saves a table holding this single notification, with its sound, into folder, so a form built
// afterwards loads it. ASSERT_TRUE in a void helper returns only from the helper, not from the
// test.
void writeNotification(const QString& folder, const QString& name, QDate date, QTime at, const QString& sound)
{
    EvTable table;
    table.append();
    table.setString(EvField::EvName, name);
    table.setDate(EvField::EvDate, date);
    table.setTime(EvField::EvTime, at);
    table.setInteger(EvField::EvType, int(EventType::Notification));
    table.setString(EvField::EvCS, sound);
    table.post();
    ASSERT_TRUE(EventStore(table, folder).SaveEvents());
}

// Fields of one saved record, copied out so the assertions no longer need the loaded table.
struct Stored {
    QString name;
    QDate date;
    QTime time;
    int type;
    QString sound;
    bool deleteWhenDone;
    bool recurs;
};

// Reads what is on disk right now, in the table's record order, which the tests index into.
QList<Stored> storedEvents(const QString& folder)
{
    EvTable table;
    EventStore(table, folder).LoadEvents();
    QList<Stored> events;
    for (int i = 0; i < table.recordCount(); ++i) {
        const EvRecord& r = table.recordAt(i);
        events.append({ r.text(EvField::EvName), r.asDate(EvField::EvDate), r.asTime(EvField::EvTime),
            int(r.number(EvField::EvType)), r.text(EvField::EvCS), r.asBool(EvField::EvDelete), r.asBool(EvField::EvRec) });
    }
    return events;
}

// Row texts of the notification list, top to bottom.
QStringList lines(const TkvxNotifForm& notif)
{
    QStringList out;
    for (int i = 0; i < notif.kvxList->count(); ++i)
        out << notif.kvxList->item(i)->text();
    return out;
}

class SnoozeFormTest : public FormTest {
protected:
    // Moves the fake clock on a second at a time, letting the alarm clock
    // look at each.
    void goOff(TkvxForm& form, const QDateTime& target)
    {
        // The min clamps the last step so the clock lands exactly on target even when it is not a
        // whole number of seconds away, as with threeOClock + 1000. From 9:00:00 to 9:00:05 this
        // makes five ticks, and the alarm clock is checked at each.
        while (time.now() < target) {
            time.set(std::min(time.now().addSecs(1), target));
            form.AlarmClock.testNow();
        }
    }
    // Triggers the menu action found by its object name, as a click would; the ASSERT_NE ends the
    // helper if the menu has no such action.
    void snoozeFrom(TkvxNotifForm& notif, const char* item)
    {
        QAction* action = notif.kvxSnoozeMenu->findChild<QAction*>(QLatin1String(item));
        ASSERT_NE(action, nullptr) << item;
        action->trigger();
    }
};

TEST_F(SnoozeFormTest, TheSnoozedEventIsSavedFiresAgainAndGoes)
{
    // The clock starts five seconds before the stored event is due.
    time.set(QDateTime(kSnoozeDay, QTime(9, 0)));
    writeNotification(folder.path(), QStringLiteral("Meeting"), kSnoozeDay, QTime(9, 0, 5), QStringLiteral("/sounds/gong.wav"));
    TkvxForm form(services());
    TkvxNotifForm notif(form);
    // Routes the list's snooze choice to the form, which adds and saves the reminder.
    notif.setSnoozeHandler([&form](const FiredLine& line, SnoozeChoice choice) { form.snooze(line, choice); });

    goOff(form, QDateTime(kSnoozeDay, QTime(9, 0, 5)));
    ASSERT_EQ(lines(notif), QStringList{ QStringLiteral("Meeting - 09:00:05") });
    // The reminder is counted from when the choice is made, not from when the event fired: 9:00:20
    // plus 10 minutes gives 9:10:20.
    time.set(QDateTime(kSnoozeDay, QTime(9, 0, 20)));
    snoozeFrom(notif, "kvxSnooze10Item");

    const QList<Stored> saved = storedEvents(folder.path());
    ASSERT_EQ(saved.size(), 2) << "the fired one-time event stays, the reminder joins it";
    const Stored& reminder = saved[1];
    EXPECT_EQ(reminder.name, QStringLiteral("Meeting"));
    EXPECT_EQ(reminder.date, kSnoozeDay);
    EXPECT_EQ(reminder.time, QTime(9, 10, 20));
    EXPECT_EQ(reminder.type, int(EventType::Notification));
    EXPECT_EQ(reminder.sound, QStringLiteral("/sounds/gong.wav"));
    EXPECT_TRUE(reminder.deleteWhenDone);
    EXPECT_FALSE(reminder.recurs);
    EXPECT_EQ(form.EventCount, 2);
    EXPECT_EQ(form.pendingEvent().NotificationText, QStringLiteral("Meeting - 09:10:20"));

    // Forgets earlier playback so only the reminder's sound is checked.
    sound.clear();
    goOff(form, QDateTime(kSnoozeDay, QTime(9, 10, 20)));
    EXPECT_EQ(lines(notif), (QStringList{ QStringLiteral("Meeting - 09:00:05"), QStringLiteral("Meeting - 09:10:20") }));
    EXPECT_EQ(sound.playedFiles(), QStringList{ QStringLiteral("/sounds/gong.wav") });
    // Two records before firing; the reminder is marked delete-when-done, so one is left.
    EXPECT_EQ(storedEvents(folder.path()).size(), 1) << "deleted once it fired";
    EXPECT_EQ(form.EventCount, 1);
}

TEST_F(SnoozeFormTest, MailboxAndFailureLinesBecomeRemindersWithTheirText)
{
    time.set(QDateTime(kSnoozeDay, QTime(9, 0)));
    TkvxForm form(services());
    TkvxNotifForm notif(form);
    // The whole fired text becomes the reminder's name; 9:00 plus 5 minutes gives 9:05.
    form.snooze(FiredLine::of(QStringLiteral("Mail - 08:00:00 New messages:3"), FiredLine::Kind::Mailbox,
                    QStringLiteral("Mail"), QStringLiteral("/sounds/mail.wav"), 4),
        SnoozeChoice::forMinutes(5));
    // A failure line with no sound; 9:00 plus 60 minutes gives 10:00.
    form.snooze(FiredLine::of(QStringLiteral("Sync - 08:30:00 Failed: connection refused"), FiredLine::Kind::Failure,
                    QStringLiteral("Sync"), QString(), 5),
        SnoozeChoice::forMinutes(60));
    const QList<Stored> saved = storedEvents(folder.path());
    ASSERT_EQ(saved.size(), 2);
    EXPECT_EQ(saved[0].name, QStringLiteral("Mail - 08:00:00 New messages:3"));
    EXPECT_EQ(saved[0].sound, QStringLiteral("/sounds/mail.wav"));
    EXPECT_EQ(saved[0].time, QTime(9, 5));
    EXPECT_EQ(saved[1].name, QStringLiteral("Sync - 08:30:00 Failed: connection refused"));
    EXPECT_EQ(saved[1].time, QTime(10, 0));
    EXPECT_EQ(saved[1].type, int(EventType::Notification));
}

TEST_F(SnoozeFormTest, UntilTomorrowIntoASkippedHourFiresWhenTheClockReachesIt)
{
    TimeZoneGuard zone("Europe/Berlin");
    const QDate saturday(2027, 3, 27);
    const QDate sunday(2027, 3, 28); // 02:00 becomes 03:00
    // Tomorrow keeps the wall time, so 02:30 on Sunday, an hour that does not exist in Berlin that
    // night.
    time.set(QDateTime(saturday, QTime(2, 30)));
    TkvxForm form(services());
    TkvxNotifForm notif(form);
    form.snooze(FiredLine::of(QStringLiteral("Night shift")), SnoozeChoice::untilTomorrow());

    const QList<Stored> saved = storedEvents(folder.path());
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0].date, sunday);
    EXPECT_EQ(saved[0].time, QTime(2, 30));
    // The missing 02:30 is expected to map to the instant of 03:00.
    const qint64 threeOClock = QDateTime(sunday, QTime(3, 0)).toMSecsSinceEpoch();
    EXPECT_EQ(ZonedRecurrence::instantOf({ sunday, QTime(2, 30) }), threeOClock);

    // Nothing fires through 01:59:58; one second after 01:59:59 the local clock reads 03:00:00.
    goOff(form, QDateTime(sunday, QTime(1, 59, 58)));
    EXPECT_TRUE(lines(notif).isEmpty());
    // Stepping past three fires the reminder, still shown with its stored time of 02:30:00.
    goOff(form, QDateTime::fromMSecsSinceEpoch(threeOClock + 1000));
    EXPECT_EQ(lines(notif), QStringList{ QStringLiteral("Night shift - 02:30:00") });
}

} // namespace
