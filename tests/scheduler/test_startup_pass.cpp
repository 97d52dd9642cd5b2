#include "SchedulerFixture.h"

namespace {

using schedtest::Ev;
using schedtest::SchedulerTest;
using schedtest::kToday;

class StartupPass : public SchedulerTest {
public:
    // The calls of the notification window's constructor, in their order.
    void startProgramAt(QTime when)
    {
        time.set(at(kToday, when));
        scheduler.CatchUpEvents();
        scheduler.RunStartupEvents();
        scheduler.ScheduleNextEvent();
    }
};

TEST_F(StartupPass, NoEventsLeavesEverythingAlone)
{
    alarmClock.setEnabled(true);
    startProgramAt(QTime(9, 0));
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(alarmClock.isEnabled());
}

TEST_F(StartupPass, TodaysMessagesInTableOrderWithOneSound)
{
    const quint64 a = add({ .name = "A backup", .date = kToday, .type = 4 });
    const quint64 b = add({ .name = "B call", .date = kToday, .time = QTime(23, 0), .type = 4, .rec = true, .days = 1 });
    add({ .name = "C water plants", .date = kToday, .type = 4 });
    add({ .name = "D yesterday", .date = kToday.addDays(-1), .type = 4 });
    add({ .name = "E inactive", .date = kToday, .type = 4, .inactive = true });
    add({ .name = "F a notification", .date = kToday, .type = 0 });

    startProgramAt(QTime(9, 0));

    EXPECT_EQ(log, (std::vector<QString> { "startup A backup +sound", "startup B call", "startup C water plants" }));
    EXPECT_EQ(dateOf(a), kToday) << "a one-time message stays for later starts today";
    EXPECT_EQ(dateOf(b), kToday.addDays(1)) << "a recurring one moves on";
}

struct WindowRow {
    const char* name;
    QTime begin, end, startedAt;
    bool shown, completed;
};

void PrintTo(const WindowRow& row, std::ostream* out) { *out << row.name; }

class StartupWindow : public StartupPass, public ::testing::WithParamInterface<WindowRow> { };

// A daily message makes completion visible: it moves to tomorrow.
TEST_P(StartupWindow, ShownInsideCompletedAfterKeptBefore)
{
    const WindowRow& row = GetParam();
    const quint64 id = add({ .name = "Msg", .date = kToday, .time = QTime(0, 0), .type = 4, .rec = true, .days = 1,
        .interval = true, .intBegin = row.begin, .intEnd = row.end });
    time.set(at(kToday, row.startedAt));

    scheduler.RunStartupEvents();

    EXPECT_EQ(!entriesStartingWith("startup Msg").empty(), row.shown);
    EXPECT_EQ(dateOf(id), row.completed ? kToday.addDays(1) : kToday);
}

INSTANTIATE_TEST_SUITE_P(Windows, StartupWindow,
    ::testing::Values(WindowRow { "inside", QTime(8, 0), QTime(10, 0), QTime(9, 0), true, true },
        WindowRow { "at_the_beginning", QTime(8, 0), QTime(10, 0), QTime(8, 0), true, true },
        WindowRow { "at_the_end", QTime(8, 0), QTime(10, 0), QTime(10, 0), true, true },
        WindowRow { "after", QTime(8, 0), QTime(10, 0), QTime(10, 30), false, true },
        WindowRow { "a_moment_after", QTime(8, 0), QTime(10, 0), QTime(10, 0, 0, 1), false, true },
        WindowRow { "before", QTime(8, 0), QTime(10, 0), QTime(7, 0), false, false },
        WindowRow { "reversed_inside_the_night", QTime(22, 0), QTime(2, 0), QTime(1, 0), false, false },
        WindowRow { "reversed_after_its_end", QTime(22, 0), QTime(2, 0), QTime(3, 0), false, true },
        WindowRow { "midnight", QTime(0, 0), QTime(0, 0), QTime(0, 0), true, true }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartupPass, ADeletedMessageDoesNotHideTheNextOne)
{
    const quint64 first = add({ .name = "A once", .date = kToday, .type = 4, .del = true });
    const quint64 second = add({ .name = "B also", .date = kToday, .type = 4, .del = true });
    const quint64 third = add({ .name = "C kept", .date = kToday, .type = 4 });

    scheduler.RunStartupEvents();

    EXPECT_EQ(entriesStartingWith("startup"), (std::vector<QString> { "startup A once +sound", "startup B also", "startup C kept" }));
    EXPECT_FALSE(exists(first));
    EXPECT_FALSE(exists(second));
    EXPECT_TRUE(exists(third));
    EXPECT_EQ(host.EventCount, 1);
    EXPECT_EQ(entriesStartingWith("SaveEvents").size(), 1u);
}

// A message whose next occurrence is later today is still shown once: the
// pass visits each record once, even when completing moves it in the index.
TEST_F(StartupPass, EachMessageAtMostOncePerPass)
{
    table.setActiveIndex(EvIndex::ADateIndex);
    const quint64 id = add({ .name = "Hourly", .date = kToday, .time = QTime(9, 30), .type = 4, .rec = true, .hours = 1 });
    add({ .name = "Other", .date = kToday, .type = 4 });
    time.set(at(kToday, QTime(9, 0)));

    scheduler.RunStartupEvents();

    EXPECT_EQ(entriesStartingWith("startup Hourly").size(), 1u);
    EXPECT_EQ(timeOf(id), QTime(10, 30));
}

// The whole start-up pass: a missed daily notification is moved on, not
// shown; a missed one-time event stays in the past; a daily startup message
// whose time has passed is moved to tomorrow before the pass looks at it.
TEST_F(StartupPass, MissedEventsAreNotCarriedOut)
{
    const quint64 daily = add({ .name = "Daily", .date = kToday.addDays(-2), .time = QTime(8, 0), .rec = true, .days = 1 });
    const quint64 once = add({ .name = "Once", .date = kToday.addDays(-1), .time = QTime(8, 0) });
    const quint64 message = add({ .name = "Msg", .date = kToday, .time = QTime(8, 0), .type = 4, .rec = true, .days = 1 });

    startProgramAt(QTime(9, 0));

    EXPECT_TRUE(actionEntries().empty());
    EXPECT_EQ(dateOf(daily), kToday.addDays(1));
    EXPECT_EQ(dateOf(once), kToday.addDays(-1));
    EXPECT_EQ(dateOf(message), kToday.addDays(1));
    EXPECT_EQ(scheduler.pendingEvent().RecordId, daily);
    EXPECT_TRUE(alarmClock.isEnabled());
}

TEST_F(StartupPass, ProgramStartedAgainNextMorningArmsTheEvent)
{
    add({ .name = "Call", .date = kToday.addDays(1), .time = QTime(9, 0) });
    startProgramAt(QTime(12, 0));
    time.set(at(kToday.addDays(1), QTime(8, 0)));
    scheduler.CatchUpEvents();
    scheduler.RunStartupEvents();
    scheduler.ScheduleNextEvent();
    EXPECT_EQ(scheduler.pendingEvent().NotificationText, "Call - 09:00:00");
    EXPECT_EQ(alarmClock.alarmTime(), QTime(9, 0));
    EXPECT_EQ(alarmClock.armedAt(), at(kToday.addDays(1), QTime(9, 0)).toMSecsSinceEpoch());
}

} // namespace
