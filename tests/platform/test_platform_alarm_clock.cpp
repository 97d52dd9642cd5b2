#include "platform/TimeOfDayClock.h"
#include "platform/TimeSource.h"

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

// Sets the TZ of the process for one test and puts the old one back.
class TimeZoneGuard {
public:
    explicit TimeZoneGuard(const char* zone)
        : m_had(qEnvironmentVariableIsSet("TZ"))
        , m_old(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~TimeZoneGuard()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    bool m_had;
    QByteArray m_old;
};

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
    // comes exactly when the clock asked for it.
    void runUntil(const QDateTime& end)
    {
        while (m_time.now() < end) {
            const int delay = m_clock.pendingWakeDelayMs();
            ASSERT_GE(delay, 0);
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
    // About one wake-up a minute, not a poll twice a second.
    EXPECT_LT(m_wakes, 2 * 24 * 60 + 20);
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
    struct Case {
        const char* name;
        QTime alarm;
        bool polling;
        QDateTime now;
        qint64 delayMs;
    };
    const std::vector<Case> cases = {
        {"half a minute before the alarm", QTime(12, 0, 30), false, at(31, 12, 0), 30000},
        {"an hour before: at most a minute", QTime(12, 0, 30), false, at(31, 11, 0), 60000},
        {"just before the alarm second", QTime(12, 0, 30), false, at(31, 12, 0, 29, 250), 750},
        {"on the alarm second: the end of its minute", QTime(12, 0, 30), false, at(31, 12, 0, 30), 30000},
        {"just before midnight", QTime(12, 0, 30), false, at(31, 23, 59, 59, 900), 100},
        {"polling: the next half second", QTime(12, 0, 30), true, at(31, 12, 0, 29, 250), 250},
        {"polling on a half second", QTime(12, 0, 30), true, at(31, 12, 0, 29, 500), 500},
        {"polling: the alarm comes first", QTime(12, 0, 30), true, at(31, 12, 0, 29, 900), 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setAlarm(c.alarm);
        m_clock.setPolling(c.polling);
        m_time.set(c.now);
        EXPECT_EQ(m_clock.nextWakeDelayMs(), c.delayMs);
        m_clock.testNow();
        EXPECT_EQ(m_clock.pendingWakeDelayMs(), c.delayMs);
    }
}

TEST_F(TimeOfDayClockTest, DelayFollowsTheLocalClockAcrossOffsetChanges)
{
    const TimeZoneGuard zone("Europe/Berlin");
    struct Case {
        const char* name;
        QDateTime now;
        QTime next;
        qint64 delayMs;
    };
    const std::vector<Case> cases = {
        // Clocks go forward from 02:00 to 03:00 on 2027-03-28.
        {"across the spring gap", QDateTime(QDate(2027, 3, 28), QTime(1, 59, 30)), QTime(3, 0, 30), 60000},
        // Clocks go back from 03:00 to 02:00 on 2027-10-31.
        {"across the autumn repeat", QDateTime(QDate(2027, 10, 31), QTime(1, 59, 30)), QTime(3, 0, 30),
            2 * 3600000 + 60000},
        {"across midnight", QDateTime(QDate(2027, 1, 31), QTime(23, 59, 30)), QTime(0, 0, 30), 60000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TimeOfDayClock::delayUntil(c.now, c.next), c.delayMs);
    }
    // A time of day that the clock skips still yields a delay ahead.
    const qint64 intoGap = TimeOfDayClock::delayUntil(QDateTime(QDate(2027, 3, 28), QTime(1, 0)), QTime(2, 30));
    EXPECT_GT(intoGap, 0);
    EXPECT_LE(intoGap, 3 * 3600000);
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

TEST_F(TimeOfDayClockTest, AJumpIntoTheAlarmMinuteFiresAndRecomputesTheWake)
{
    setAlarm(QTime(12, 0, 30));
    m_clock.testNow();
    m_time.set(at(31, 12, 0, 45)); // set forward, the monotonic clock did not move
    m_clock.testNow();
    EXPECT_EQ(m_fired.size(), 1u);
    EXPECT_EQ(m_jumps, 1);
    EXPECT_EQ(m_clock.pendingWakeDelayMs(), 15000);
}

TEST_F(TimeOfDayClockTest, SettersNeverEmitButTheLoopTestsSoon)
{
    m_time.set(at(31, 12, 0, 29, 900));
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

TEST_F(TimeOfDayClockTest, TicksOnlyWhilePolling)
{
    m_time.set(at(31, 12, 0, 0, 200));
    m_clock.setPolling(true);
    m_clock.testNow();
    ASSERT_EQ(m_ticks.size(), 1u);
    EXPECT_EQ(m_ticks.front(), QTime(12, 0, 0, 200));

    runUntil(at(31, 12, 0, 3, 0));
    EXPECT_EQ(m_ticks.size(), 7u); // 0.2, 0.5, 1.0, 1.5, 2.0, 2.5, 3.0
    EXPECT_EQ(m_ticks.back(), QTime(12, 0, 3));

    m_clock.setPolling(false);
    m_ticks.clear();
    m_clock.testNow();
    runUntil(at(31, 12, 5));
    EXPECT_TRUE(m_ticks.empty());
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
