#include "SchedulerFixture.h"

namespace {

using schedtest::Ev;
using schedtest::SchedulerTest;
using schedtest::kToday;

class TimeJump : public SchedulerTest { };

// The computer sleeps through the alarm minute. The missed occurrence is
// not carried out; the event moves on and the chain keeps going.
TEST_F(TimeJump, SleepingThroughAnAlarmDoesNotStallTheChain)
{
    const quint64 daily = add({ .name = "Daily", .date = kToday, .time = QTime(14, 0), .rec = true, .days = 1 });
    const quint64 once = add({ .name = "Once", .date = kToday, .time = QTime(14, 30) });
    const quint64 later = add({ .name = "Later", .date = kToday, .time = QTime(16, 0) });
    scheduler.ScheduleNextEvent();
    runUntil(at(kToday, QTime(13, 0)));

    jumpTo(at(kToday, QTime(15, 0)));

    EXPECT_TRUE(actionEntries().empty());
    EXPECT_EQ(dateOf(daily), kToday.addDays(1));
    EXPECT_EQ(dateOf(once), kToday) << "a missed one-time event stays in the past";
    EXPECT_EQ(scheduler.pendingEvent().RecordId, later);

    runUntil(at(kToday.addDays(1), QTime(14, 0, 1)));
    EXPECT_EQ(actionEntries(), (std::vector<QString> { "notification Later - 16:00:00 | ",
                                   "notification Daily - 14:00:00 | " }));
}

TEST_F(TimeJump, ClockSetBackReschedules)
{
    add({ .name = "Ten", .date = kToday, .time = QTime(10, 0) });
    scheduler.ScheduleNextEvent();
    EXPECT_FALSE(alarmClock.isEnabled());

    jumpTo(at(kToday, QTime(9, 0)));

    EXPECT_TRUE(alarmClock.isEnabled());
    runUntil(at(kToday, QTime(10, 0, 1)));
    EXPECT_EQ(actionEntries(), std::vector<QString> { "notification Ten - 10:00:00 | " });
}

TEST_F(TimeJump, NothingWhileDisabled)
{
    const quint64 daily = add({ .name = "Daily", .date = kToday, .time = QTime(14, 0), .rec = true, .days = 1 });
    scheduler.ScheduleNextEvent();
    host.config.Disable = true;
    jumpTo(at(kToday, QTime(15, 0)));
    EXPECT_EQ(dateOf(daily), kToday);
    EXPECT_TRUE(log.empty());
}

// The clock jumps while a mailbox check waits for its server. The catch-up
// moves the firing event on; the firing must then not move it again.
TEST_F(TimeJump, JumpDuringAnActionDoesNotAdvanceTheEventTwice)
{
    const quint64 id = add({ .name = "Mail", .date = kToday, .time = QTime(14, 0), .type = 3, .rec = true, .hours = 1 });
    actions.duringAction = [&] { jumpTo(at(kToday, QTime(17, 30))); };
    scheduler.ScheduleNextEvent();

    runUntil(at(kToday, QTime(14, 0, 1)));

    EXPECT_EQ(dateOf(id), kToday);
    EXPECT_EQ(timeOf(id), QTime(18, 0));
    EXPECT_EQ(alarmClock.alarmTime(), QTime(18, 0));
}

} // namespace
