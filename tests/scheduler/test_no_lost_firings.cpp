#include "SchedulerFixture.h"

#include "../common/TimeZoneGuard.h"

#include <QCoreApplication>

namespace {

using schedtest::Ev;
using schedtest::SchedulerTest;

const QDate kFiringDay(2027, 1, 31);

QDateTime local(QTime time) { return QDateTime(kFiringDay, time); }

class NoLostFirings : public SchedulerTest {
public:
    NoLostFirings()
    {
        actions.everyAction = [this] { firedAt.push_back(time.now()); };
    }
    void run(const QDateTime& until)
    {
        runUntil(until);
        QCoreApplication::processEvents();
    }
    std::vector<QDateTime> firedAt;
};

// A fresh program for each row of a table.
class Program final : public NoLostFirings {
    void TestBody() override { }
};

// The program starts while an event comes due: before the catch-up reads the
// clock the occurrence is missed (a recurring one moves on); from that reading
// on it fires, late if need be, whether its second passes while a startup
// message shows or while the first event is being chosen. Nothing is left in
// the past unfired and unmoved.
TEST_F(NoLostFirings, AnEventDueWhileTheProgramStartsFiresOrMovesOn)
{
    struct Case {
        const char* name;
        QTime due;
        qint64 startupMessageMs; // time the startup messages take to show
        qint64 choosingMs; // time the first choice of the next event takes
        bool recurring;
        int fired;
        QTime after; // the event's time after the run
    };
    // The catch-up reads the clock at 12:00:10.000.
    const std::vector<Case> cases = {
        { "due while the table loads, one-time", QTime(12, 0, 9), 0, 0, false, 0, QTime(12, 0, 9) },
        { "due while the table loads, recurring", QTime(12, 0, 9), 0, 0, true, 0, QTime(12, 1, 9) },
        { "due at the catch-up's reading, one-time", QTime(12, 0, 10), 0, 0, false, 1, QTime(12, 0, 10) },
        { "due at the catch-up's reading, recurring", QTime(12, 0, 10), 0, 0, true, 1, QTime(12, 1, 10) },
        { "due while a startup message shows, one-time", QTime(12, 0, 11), 2500, 0, false, 1, QTime(12, 0, 11) },
        { "due while a startup message shows, recurring", QTime(12, 0, 11), 2500, 0, true, 1, QTime(12, 1, 11) },
        { "due while the first event is chosen, one-time", QTime(12, 0, 11), 0, 1500, false, 1, QTime(12, 0, 11) },
        { "due while the first event is chosen, recurring", QTime(12, 0, 11), 0, 1500, true, 1,
            QTime(12, 1, 11) },
        { "due after the first alarm is armed", QTime(12, 0, 15), 500, 500, true, 1, QTime(12, 1, 15) },
    };
    const TimeZoneGuard zone("UTC");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Program p;
        p.time.set(local(QTime(12, 0, 10))); // the program starts: no jump
        p.add({ .name = "Hello", .date = kFiringDay, .type = 4 });
        const quint64 id = p.add({ .name = "E", .date = kFiringDay, .time = c.due, .rec = c.recurring, .minutes = 1 });
        p.host.onStartupMessage = [&p, &c] { p.time.advanceMs(c.startupMessageMs); };
        p.scheduler.CatchUpEvents();
        p.scheduler.RunStartupEvents();
        p.host.onEventCount = [&p, &c] {
            p.time.advanceMs(c.choosingMs);
            p.host.onEventCount = nullptr;
        };
        p.scheduler.ScheduleNextEvent();
        QCoreApplication::processEvents(); // the event loop starts
        p.run(local(QTime(12, 0, 30)));
        EXPECT_EQ(p.timeOf(id), c.after);
        ASSERT_EQ(int(p.firedAt.size()), c.fired);
        if (c.fired == 1) {
            EXPECT_LE(p.firedAt.front(), local(c.due).addSecs(3)) << "fired late, but at once";
        }
    }
}

// The alarm clock is armed from the reading the choice was made on, so a
// second that passes in between is fired late instead of a day later.
TEST_F(NoLostFirings, AnAlarmArmedForASecondThatJustPassedGoesOffAtOnce)
{
    const TimeZoneGuard zone("UTC");
    FakeTimeSource time(local(QTime(12, 0, 10, 900)));
    TimeOfDayClock clock(time, [&time] { return time.now().toMSecsSinceEpoch(); });
    const qint64 chosenAt = time.now().toMSecsSinceEpoch();
    time.advanceMs(200); // 12:00:11.100
    clock.arm(QTime(12, 0, 11), chosenAt);
    EXPECT_TRUE(clock.testNow());
    clock.arm(QTime(12, 0, 11)); // from the moment of the call: tomorrow
    EXPECT_FALSE(clock.testNow());
    EXPECT_EQ(clock.armedAt(), local(QTime(12, 0, 11)).addDays(1).toMSecsSinceEpoch());
}

// After the program could not run for a while, every event that came due
// fires once, at once; a recurring one whose several occurrences passed fires
// once and moves to its first occurrence after that moment.
TEST_F(NoLostFirings, ARecurringEventFiresOnceAfterAStallAndMovesOnToTheFuture)
{
    struct Case {
        const char* name;
        qint64 stallMs;
        int minuteFirings; // the every-minute event, in the second the stall ends
        QDateTime minuteNext;
        int tenMinuteFirings;
        QDateTime tenMinuteNext;
        int oneTimeFirings; // the two one-time events at 12:00:40 and 12:00:50
    };
    const std::vector<Case> cases = {
        { "3 s", 3'000, 1, local(QTime(12, 1, 30)), 0, local(QTime(12, 5)), 0 },
        { "70 s", 70'000, 1, local(QTime(12, 2, 30)), 0, local(QTime(12, 5)), 2 },
        { "2 h", 7'200'000, 1, local(QTime(14, 0, 30)), 1, local(QTime(14, 5)), 2 },
    };
    const TimeZoneGuard zone("UTC");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Program p;
        p.time.set(local(QTime(12, 0)));
        const quint64 minute = p.add({ .name = "Minute", .date = kFiringDay, .time = QTime(12, 0, 30), .rec = true,
            .minutes = 1 });
        const quint64 tenMinutes = p.add({ .name = "Ten", .date = kFiringDay, .time = QTime(12, 5), .rec = true,
            .minutes = 10 });
        p.add({ .name = "Once40", .date = kFiringDay, .time = QTime(12, 0, 40) });
        p.add({ .name = "Once50", .date = kFiringDay, .time = QTime(12, 0, 50) });
        p.scheduler.CatchUpEvents();
        p.scheduler.ScheduleNextEvent();
        p.run(local(QTime(12, 0, 29)));
        ASSERT_TRUE(p.firedAt.empty());

        p.time.advanceMs(c.stallMs); // the monotonic clock moved too: no jump
        p.alarmClock.testNow();
        QCoreApplication::processEvents();
        const auto firings = [&p](const char* name) {
            return int(p.entriesStartingWith(QStringLiteral("notification %1 ").arg(QLatin1String(name))).size());
        };
        EXPECT_EQ(firings("Minute"), c.minuteFirings);
        EXPECT_EQ(firings("Ten"), c.tenMinuteFirings);
        EXPECT_EQ(firings("Once40") + firings("Once50"), c.oneTimeFirings);
        EXPECT_EQ(QDateTime(p.dateOf(minute), p.timeOf(minute)), c.minuteNext);
        EXPECT_EQ(QDateTime(p.dateOf(tenMinutes), p.timeOf(tenMinutes)), c.tenMinuteNext);
        EXPECT_EQ(p.entriesStartingWith(QStringLiteral("SaveEvents")).size(), 1u) << "one save for the batch";
    }
}

} // namespace
