#include "SchedulerFixture.h"

#include <functional>

namespace {

using schedtest::Ev;
using schedtest::SchedulerTest;
using schedtest::kToday;

class ScheduleNextEvent : public SchedulerTest { };

TEST_F(ScheduleNextEvent, NothingToArmSwitchesTheAlarmOff)
{
    struct Row {
        const char* name;
        std::function<void(ScheduleNextEvent&)> fill;
    } const rows[] = {
        { "empty table", [](ScheduleNextEvent&) {} },
        { "only inactive", [](ScheduleNextEvent& f) { f.add({ .date = kToday.addDays(1), .time = QTime(9, 0), .inactive = true }); } },
        { "only startup messages", [](ScheduleNextEvent& f) { f.add({ .date = kToday.addDays(1), .time = QTime(9, 0), .type = 4 }); } },
        { "only past events", [](ScheduleNextEvent& f) {
             f.add({ .date = kToday, .time = QTime(11, 59, 59) });
             f.add({ .date = kToday.addDays(-1), .time = QTime(13, 0) });
         } },
    };
    for (const Row& row : rows) {
        table.emptyTable();
        host.EventCount = 0;
        alarmClock.setEnabled(true);
        row.fill(*this);
        scheduler.ScheduleNextEvent();
        EXPECT_FALSE(alarmClock.isEnabled()) << row.name;
        EXPECT_EQ(scheduler.pendingEvent().RecordId, 0u) << row.name << ": the pending event keeps its content";
    }
}

TEST_F(ScheduleNextEvent, ChoosesTheEarliestFutureEventAndArmsItsTime)
{
    add({ .name = "Later today", .date = kToday, .time = QTime(18, 0) });
    add({ .name = "Tomorrow early", .date = kToday.addDays(1), .time = QTime(6, 0) });
    const quint64 meeting = add({ .name = "Meeting", .date = kToday, .time = QTime(14, 30, 0, 700), .shutType = 2,
        .cs = "/snd/bell.wav" });
    add({ .name = "Past", .date = kToday, .time = QTime(11, 0) });

    scheduler.ScheduleNextEvent();

    const PendingEvent& p = scheduler.pendingEvent();
    EXPECT_EQ(p.RecordId, meeting);
    EXPECT_EQ(p.Position, table.positionOf(meeting));
    EXPECT_EQ(p.NotificationText, "Meeting - 14:30:00");
    EXPECT_EQ(p.EvDate, kToday);
    EXPECT_EQ(p.EvShutType, 2);
    EXPECT_EQ(p.EvCS, "/snd/bell.wav");
    EXPECT_TRUE(alarmClock.isEnabled());
    EXPECT_EQ(alarmClock.alarmTime(), QTime(14, 30, 0)) << "milliseconds are dropped";
}

TEST_F(ScheduleNextEvent, TiesGoToTheFirstRecordOfTheActiveIndex)
{
    const quint64 alpha = add({ .name = "Alpha", .date = kToday, .time = QTime(15, 0) });
    const quint64 beta = add({ .name = "Beta", .date = kToday, .time = QTime(15, 0) });

    scheduler.ScheduleNextEvent();
    EXPECT_EQ(scheduler.pendingEvent().RecordId, alpha);
    EXPECT_EQ(scheduler.pendingEvent().Position, 0);

    table.setActiveIndex(EvIndex::DNameIndex);
    scheduler.ScheduleNextEvent();
    EXPECT_EQ(scheduler.pendingEvent().RecordId, beta);
    EXPECT_EQ(scheduler.pendingEvent().Position, 0);
}

// The alarm clock works in whole seconds: an event within the current
// second, before or after now, can no longer be armed for.
TEST_F(ScheduleNextEvent, AnEventWithinTheCurrentSecondIsNotFuture)
{
    time.set(at(kToday, QTime(12, 0, 0, 500)));
    add({ .name = "Just gone", .date = kToday, .time = QTime(12, 0, 0) });
    add({ .name = "Later this second", .date = kToday, .time = QTime(12, 0, 0, 700) });
    const quint64 next = add({ .name = "Next second", .date = kToday, .time = QTime(12, 0, 1) });
    scheduler.ScheduleNextEvent();
    EXPECT_EQ(scheduler.pendingEvent().RecordId, next);
}

TEST_F(ScheduleNextEvent, DisableLeavesAlarmAndPendingEventAsTheyWere)
{
    const quint64 first = add({ .name = "First", .date = kToday, .time = QTime(15, 0) });
    scheduler.ScheduleNextEvent();
    host.config.Disable = true;
    add({ .name = "Earlier", .date = kToday, .time = QTime(13, 0) });

    scheduler.ScheduleNextEvent();

    EXPECT_EQ(scheduler.pendingEvent().RecordId, first);
    EXPECT_TRUE(alarmClock.isEnabled());
    EXPECT_EQ(alarmClock.alarmTime(), QTime(15, 0));
}

TEST_F(ScheduleNextEvent, TypeSpecificMembersAreWrittenOnlyForTheirTypes)
{
    const quint64 mail = add({ .name = "Mail", .date = kToday, .time = QTime(13, 0), .type = 6,
        .mmAddress = "a@example.org", .mmSubj = "Hello", .mmBody = "Body" });
    add({ .name = "Launch", .date = kToday, .time = QTime(14, 0), .type = 1, .path = "/usr/bin/app",
        .param = "--x" });
    scheduler.ScheduleNextEvent();
    ASSERT_EQ(scheduler.pendingEvent().RecordId, mail);

    runUntil(at(kToday, QTime(13, 30)));

    const PendingEvent& p = scheduler.pendingEvent();
    EXPECT_EQ(p.EvType, 1);
    EXPECT_EQ(p.Target, "/usr/bin/app");
    EXPECT_EQ(p.EvParam, "--x");
    EXPECT_EQ(p.EvMMAddress, "a@example.org");
    EXPECT_EQ(p.EvMMSubj, "Hello");
    EXPECT_EQ(p.EvMMBody, "Body");

    add({ .name = "Url", .date = kToday, .time = QTime(13, 45), .type = 7, .url = "https://example.org" });
    scheduler.ScheduleNextEvent();
    EXPECT_EQ(scheduler.pendingEvent().Target, "https://example.org");
    EXPECT_EQ(scheduler.pendingEvent().EvParam, "--x");
}

// Armed for today at 15:00, the alarm goes off on the two days before the
// event's date without effect, and fires it on its date.
TEST_F(ScheduleNextEvent, AnEventDaysAheadFiresOnItsDate)
{
    add({ .name = "Dentist", .date = kToday.addDays(3), .time = QTime(15, 0) });
    scheduler.ScheduleNextEvent();
    EXPECT_TRUE(alarmClock.isEnabled());

    runUntil(at(kToday.addDays(3), QTime(14, 59, 59)));
    EXPECT_TRUE(entriesStartingWith("notification").empty());

    runUntil(at(kToday.addDays(3), QTime(15, 0, 1)));
    EXPECT_EQ(entriesStartingWith("notification"), std::vector<QString> { "notification Dentist - 15:00:00 | " });
}

// An event tomorrow at a time of day already past today is armed too, so a
// program left running overnight fires it.
TEST_F(ScheduleNextEvent, AnEventTomorrowAtAnEarlierTimeOfDayFiresWithoutARestart)
{
    add({ .name = "Early call", .date = kToday.addDays(1), .time = QTime(9, 0) });
    scheduler.ScheduleNextEvent();

    EXPECT_TRUE(alarmClock.isEnabled());
    EXPECT_EQ(alarmClock.alarmTime(), QTime(9, 0));
    EXPECT_EQ(scheduler.pendingEvent().NotificationText, "Early call - 09:00:00");

    runUntil(at(kToday.addDays(1), QTime(9, 0, 1)));
    EXPECT_EQ(entriesStartingWith("notification"), std::vector<QString> { "notification Early call - 09:00:00 | " });
}

TEST_F(ScheduleNextEvent, NotificationTextFollowsTheTimeFormat)
{
    scheduler.setTimeFormat(QStringLiteral("HH.mm"));
    add({ .name = "Tea", .date = kToday, .time = QTime(16, 5) });
    scheduler.ScheduleNextEvent();
    EXPECT_EQ(scheduler.pendingEvent().NotificationText, "Tea - 16.05");
}

} // namespace
