#include "platform/TimeOfDayClock.h"
#include "platform/TimeSource.h"

#include "../common/TimeZoneGuard.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <ostream>
#include <vector>

// Readable failure messages for the expected alarm instants.
void PrintTo(const QDateTime& when, std::ostream* out)
{
    *out << when.toString(Qt::ISODateWithMs).toStdString();
}

namespace {

void ensureApp()
{
    static int argc = 1;
    static char name[] = "test_platform_alarm";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv); // lives for the whole run
}

QDateTime at(int day, int h, int m, int s = 0, int ms = 0)
{
    return QDateTime(QDate(2027, 1, day), QTime(h, m, s, ms));
}

class TimeOfDayClockTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureApp(); }

    void SetUp() override
    {
        QObject::connect(&m_clock, &TimeOfDayClock::alarm, [this] { m_fired.push_back(m_time.now()); });
        QObject::connect(&m_clock, &TimeOfDayClock::timeJumped, [this] { ++m_jumps; });
        QObject::connect(&m_clock, &TimeOfDayClock::tick, [this](QTime now) { m_ticks.push_back(now); });
    }

    // Moves the wall clock and the monotonic clock together, as time does.
    void advance(qint64 ms)
    {
        m_time.advanceMs(ms);
        m_monotonicMs += ms;
    }

    void setAlarm(QTime alarm)
    {
        m_clock.setEnabled(true);
        ASSERT_TRUE(m_clock.setHour(alarm.hour()));
        ASSERT_TRUE(m_clock.setMinute(alarm.minute()));
        ASSERT_TRUE(m_clock.setSecond(alarm.second()));
    }

    // Runs the clock as its timer would, without waiting: each wake-up
    // comes exactly when the clock asked for it. A clock whose timer is
    // stopped sleeps to the end.
    void runUntil(const QDateTime& end)
    {
        while (m_time.now() < end) {
            const int delay = m_clock.pendingWakeDelayMs();
            if (delay < 0) {
                advance(m_time.now().msecsTo(end));
                return;
            }
            ASSERT_LE(delay, TimeOfDayClock::kMaxSleepMs);
            advance(delay);
            m_clock.testNow();
            ++m_wakes;
        }
    }

    FakeTimeSource m_time{at(31, 11, 0)};
    qint64 m_monotonicMs = 1000;
    TimeOfDayClock m_clock{m_time, [this] { return m_monotonicMs; }};
    std::vector<QDateTime> m_fired;
    std::vector<QTime> m_ticks;
    int m_jumps = 0;
    int m_wakes = 0;
};

TEST_F(TimeOfDayClockTest, WakesAtTheDueInstantOnceADay)
{
    setAlarm(QTime(12, 0, 30));
    runUntil(QDateTime(QDate(2027, 2, 2), QTime(11, 0)));

    const std::vector<QDateTime> expected = {at(31, 12, 0, 30), QDateTime(QDate(2027, 2, 1), QTime(12, 0, 30))};
    EXPECT_EQ(m_fired, expected);
    EXPECT_EQ(m_jumps, 0);
    // Straight to each alarm, not a poll.
    EXPECT_LE(m_wakes, 2 * 24 * 4 + 2);
    EXPECT_TRUE(m_ticks.empty());
}

TEST_F(TimeOfDayClockTest, AHandlerMayArmTheNextAlarm)
{
    QObject::connect(&m_clock, &TimeOfDayClock::alarm, [this] {
        const QTime next = m_clock.alarmTime().addSecs(10);
        m_clock.setMinute(next.minute());
        m_clock.setSecond(next.second());
    });
    setAlarm(QTime(11, 0, 30));
    runUntil(at(31, 11, 1, 0));

    const std::vector<QDateTime> expected = {at(31, 11, 0, 30), at(31, 11, 0, 40), at(31, 11, 0, 50),
        at(31, 11, 1, 0)};
    EXPECT_EQ(m_fired, expected);
}

TEST_F(TimeOfDayClockTest, NextWakeDelay)
{
    const TimeZoneGuard zone("UTC");
    using Ticks = TimeOfDayClock::Ticks;
    struct Case {
        const char* name;
        QTime alarm;
        Ticks ticks;
        QDateTime now;
        qint64 delayMs;
    };
    const std::vector<Case> cases = {
        {"half a minute before the alarm", QTime(12, 0, 30), Ticks::Never, at(31, 12, 0), 30000},
        {"ten minutes before: straight to it", QTime(12, 0, 30), Ticks::Never, at(31, 11, 50), 600000 + 30000},
        {"a day before: at most the longest sleep", QTime(12, 0, 30), Ticks::Never, at(31, 12, 1),
            TimeOfDayClock::kMaxSleepMs},
        {"just before the alarm second", QTime(12, 0, 30), Ticks::Never, at(31, 12, 0, 29, 250), 750},
        {"seconds shown: the next whole second", QTime(12, 0, 30), Ticks::EverySecond, at(31, 12, 0, 20, 250), 750},
        {"minutes shown: the next whole minute", QTime(12, 30), Ticks::EveryMinute, at(31, 12, 0, 20, 250), 39750},
        {"minutes shown: the alarm comes first", QTime(12, 0, 30), Ticks::EveryMinute, at(31, 12, 0, 29, 900), 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_time.set(c.now);
        setAlarm(c.alarm);
        m_clock.setTicks(c.ticks);
        EXPECT_EQ(m_clock.nextWakeDelayMs(), c.delayMs);
        m_clock.testNow();
        EXPECT_EQ(m_clock.pendingWakeDelayMs(), c.delayMs);
    }
}

// Through a change of the UTC offset the clock wakes at the change itself
// and at the alarm's exact instant, and the change is not taken for a jump.
TEST_F(TimeOfDayClockTest, WakesAtTheChangeAndAtTheAlarmBehindIt)
{
    const TimeZoneGuard zone("Europe/Berlin");
    m_time.set(QDateTime::fromString(QStringLiteral("2027-03-28T00:58:00Z"), Qt::ISODate).toLocalTime());
    m_clock.testNow();
    m_jumps = 0;
    setAlarm(QTime(3, 0, 8));
    m_clock.testNow();
    std::vector<QDateTime> wakes;
    const QDateTime end = m_time.now().addSecs(300);
    while (m_time.now() < end) {
        advance(m_clock.pendingWakeDelayMs());
        m_clock.testNow();
        wakes.push_back(m_time.now().toUTC());
    }
    ASSERT_EQ(m_fired.size(), 1u);
    EXPECT_EQ(m_fired.front().toUTC(), QDateTime::fromString(QStringLiteral("2027-03-28T01:00:08Z"), Qt::ISODate));
    EXPECT_EQ(m_jumps, 0);
    ASSERT_GE(wakes.size(), 2u);
    EXPECT_EQ(wakes[0], QDateTime::fromString(QStringLiteral("2027-03-28T01:00:00Z"), Qt::ISODate));
    EXPECT_EQ(wakes[1], QDateTime::fromString(QStringLiteral("2027-03-28T01:00:08Z"), Qt::ISODate));
}

TEST_F(TimeOfDayClockTest, NoticesJumpsOfTheWallClock)
{
    struct Case {
        const char* name;
        qint64 wallMs;
        qint64 monotonicMs;
        bool jumped;
    };
    const std::vector<Case> cases = {
        {"a minute passes", 60000, 60000, false},
        {"the clock is slewed by a second", 60000, 59000, false},
        {"set forward an hour", 3600000 + 1000, 1000, true},
        {"set back ten minutes", -600000 + 1000, 1000, true},
        {"resumed after two hours asleep", 7200000, 60000, true},
        {"set forward by five seconds", 6000, 1000, true},
        {"stepped back by two seconds", -1000, 1000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_clock.testNow();
        m_jumps = 0;
        m_time.advanceMs(c.wallMs);
        m_monotonicMs += c.monotonicMs;
        m_clock.testNow();
        EXPECT_EQ(m_jumps, c.jumped ? 1 : 0);
        // The jump is reported once; the next wake-up compares afresh.
        advance(1000);
        m_clock.testNow();
        EXPECT_EQ(m_jumps, c.jumped ? 1 : 0);
    }
}

// A stall or a small step across the alarm fires it late, once; a jump past
// it drops it and leaves the owner to re-sync.
TEST_F(TimeOfDayClockTest, LateChecksFireButJumpsDropThePassedAlarm)
{
    const TimeZoneGuard zone("UTC");
    struct Case {
        const char* name;
        qint64 wallMs;
        qint64 monotonicMs;
        bool fires;
        bool jumps;
    };
    const std::vector<Case> cases = {
        {"stalled 2 s across the end of the minute", 32000, 32000, true, false},
        {"busy for ten minutes", 600000, 600000, true, false},
        {"stepped forward 2 s past it", 3000, 1000, true, false},
        {"set forward 10 s past it", 11000, 1000, false, true},
        {"resumed an hour later", 3600000, 1000, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_time.set(at(31, 12, 0, 29));
        m_clock.testNow();
        m_fired.clear();
        m_jumps = 0;
        setAlarm(QTime(12, 0, 30));
        m_clock.testNow();
        m_time.advanceMs(c.wallMs);
        m_monotonicMs += c.monotonicMs;
        m_clock.testNow();
        EXPECT_EQ(m_fired.size(), c.fires ? 1u : 0u);
        EXPECT_EQ(m_jumps, c.jumps ? 1 : 0);
        m_clock.testNow();
        EXPECT_LE(m_fired.size(), 1u);
        EXPECT_EQ(m_clock.armedAt(), QDateTime(QDate(2027, 2, 1), QTime(12, 0, 30)).toMSecsSinceEpoch());
    }
}

TEST_F(TimeOfDayClockTest, AChangeOfZoneOrANoticeIsAJump)
{
    {
        const TimeZoneGuard zone("Europe/Berlin");
        m_clock.testNow();
        m_jumps = 0;
    }
    const TimeZoneGuard other("Asia/Kathmandu");
    m_time.set(m_time.now().toUTC().toLocalTime());
    m_clock.testNow();
    EXPECT_EQ(m_jumps, 1);
    m_clock.testNow();
    EXPECT_EQ(m_jumps, 1);
    m_clock.noticeJump();
    m_clock.testNow();
    EXPECT_EQ(m_jumps, 2);
}

TEST_F(TimeOfDayClockTest, SettersNeverEmitButTheLoopTestsSoon)
{
    m_time.set(at(31, 12, 0, 29, 900));
    m_clock.testNow();
    setAlarm(QTime(12, 0, 30));
    EXPECT_FALSE(m_clock.setSecond(60));
    EXPECT_FALSE(m_clock.errorString().isEmpty());
    EXPECT_TRUE(m_fired.empty());
    EXPECT_EQ(m_clock.pendingWakeDelayMs(), 0);

    advance(100);
    for (int i = 0; i < 10 && m_fired.empty(); ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(m_fired.size(), 1u);
}

TEST_F(TimeOfDayClockTest, ArmSetsTheTimeAndSwitchesOnOrKeepsAll)
{
    ASSERT_FALSE(m_clock.isEnabled());
    ASSERT_TRUE(m_clock.arm(QTime(12, 0, 30)));
    EXPECT_TRUE(m_clock.isEnabled());
    EXPECT_EQ(m_clock.alarmTime(), QTime(12, 0, 30));
    EXPECT_EQ(m_clock.armedAt(), at(31, 12, 0, 30).toMSecsSinceEpoch());

    // A time the alarm cannot hold changes nothing.
    EXPECT_FALSE(m_clock.arm(QTime()));
    EXPECT_FALSE(m_clock.errorString().isEmpty());
    EXPECT_EQ(m_clock.alarmTime(), QTime(12, 0, 30));
    EXPECT_EQ(m_clock.armedAt(), at(31, 12, 0, 30).toMSecsSinceEpoch());

    runUntil(at(31, 12, 1));
    const std::vector<QDateTime> expected = {at(31, 12, 0, 30)};
    EXPECT_EQ(m_fired, expected);
}

TEST_F(TimeOfDayClockTest, TicksAtEachChangeOfTheFaceOnly)
{
    m_time.set(at(31, 12, 0, 0, 200));
    m_clock.setTicks(TimeOfDayClock::Ticks::EverySecond);
    m_clock.testNow();
    ASSERT_EQ(m_ticks.size(), 1u);
    EXPECT_EQ(m_ticks.front(), QTime(12, 0, 0, 200));

    runUntil(at(31, 12, 1, 0, 0));
    EXPECT_EQ(m_ticks.size(), 61u); // 0.2, then each whole second to 1:00
    EXPECT_EQ(m_ticks.back(), QTime(12, 1, 0));

    m_clock.setTicks(TimeOfDayClock::Ticks::EveryMinute);
    m_clock.testNow();
    m_ticks.clear();
    m_wakes = 0;
    runUntil(at(31, 13, 1, 0, 0));
    EXPECT_EQ(m_ticks.size(), 60u);
    EXPECT_EQ(m_wakes, 60);

    // No ticks and no alarm: nothing to wake for at all.
    m_clock.setTicks(TimeOfDayClock::Ticks::Never);
    m_ticks.clear();
    m_clock.testNow();
    m_wakes = 0;
    runUntil(at(31, 15, 5));
    EXPECT_TRUE(m_ticks.empty());
    EXPECT_EQ(m_wakes, 0);
}

// The one test on the real clock: the timer, the event loop and the system
// time source wired together. An alarm one second ahead must go off.
TEST(TimeOfDayClockRealTime, AnAlarmASecondAheadGoesOff)
{
    ensureApp();
    SystemTimeSource time;
    TimeOfDayClock clock(time);
    EXPECT_TRUE(clock.hasClockChangeNotifier());

    QEventLoop loop;
    QDateTime firedAt;
    QObject::connect(&clock, &TimeOfDayClock::alarm, &loop, [&] {
        firedAt = QDateTime::currentDateTime();
        loop.quit();
    });
    QTimer::singleShot(3000, &loop, &QEventLoop::quit);

    const QDateTime due = QDateTime::currentDateTime().addSecs(1);
    const QTime alarm(due.time().hour(), due.time().minute(), due.time().second());
    clock.setEnabled(true);
    clock.setHour(alarm.hour());
    clock.setMinute(alarm.minute());
    clock.setSecond(alarm.second());
    loop.exec();

    ASSERT_TRUE(firedAt.isValid()) << "no alarm within 3 s";
    const qint64 lateMs = QDateTime(due.date(), alarm).msecsTo(firedAt);
    EXPECT_GE(lateMs, 0);
    RecordProperty("late_ms", int(lateMs));
}

} // namespace
