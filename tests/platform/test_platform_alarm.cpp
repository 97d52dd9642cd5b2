#include "platform/TimeOfDayAlarm.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int kMsPerDay = 24 * 60 * 60 * 1000;

enum class Switch { Keep, Off, On };

// One check of the alarm at a time of day, after an optional switch of the
// enabled flag, and whether the alarm must go off at it.
struct Step {
    QTime at;
    bool fires;
    Switch enable = Switch::Keep;
};

struct RuleCase {
    const char* name;
    QTime alarm;
    QTime setAt;
    std::vector<Step> steps;
};

TimeOfDayAlarm alarmAt(QTime alarm, QTime setAt)
{
    TimeOfDayAlarm a;
    a.setEnabled(true);
    EXPECT_TRUE(a.setHour(alarm.hour(), setAt));
    EXPECT_TRUE(a.setMinute(alarm.minute(), setAt));
    EXPECT_TRUE(a.setSecond(alarm.second(), setAt));
    return a;
}

QTime t(int h, int m, int s = 0, int ms = 0)
{
    return QTime(h, m, s, ms);
}

TEST(TimeOfDayAlarm, FollowsTheAlarmRuleStepByStep)
{
    const std::vector<RuleCase> cases = {
        {"goes off at its second, once", t(12, 0, 30), t(11, 0),
            {{t(11, 59, 59, 999), false}, {t(12, 0, 29, 999), false}, {t(12, 0, 30), true},
                {t(12, 0, 31), false}, {t(12, 0, 59), false}}},
        {"a late first check within the minute still goes off", t(12, 0, 30), t(11, 0),
            {{t(12, 0, 10), false}, {t(12, 0, 45), true}, {t(12, 0, 50), false}}},
        {"a minute passed without a check is lost", t(12, 0, 30), t(11, 0),
            {{t(11, 59, 0), false}, {t(12, 1, 0), false}, {t(12, 0, 40), false}}},
        {"a time already passed today goes off tomorrow", t(8, 0), t(9, 0),
            {{t(9, 0, 1), false}, {t(23, 59, 59), false}, {t(0, 0, 0), false},
                {t(7, 59, 59), false}, {t(8, 0, 0), true}}},
        {"goes off once a day while enabled", t(8, 0), t(7, 0),
            {{t(8, 0, 0), true}, {t(8, 0, 30), false}, {t(8, 1, 0), false}, {t(12, 0), false},
                {t(0, 0, 10), false}, {t(7, 59), false}, {t(8, 0, 0), true}}},
        {"midnight goes off every night", t(0, 0), t(12, 0),
            {{t(23, 59, 59), false}, {t(0, 0, 0), true}, {t(0, 0, 30), false},
                {t(0, 1, 0), false}, {t(23, 59, 59), false}, {t(0, 0, 0, 400), true}}},
        {"an alarm in the first minute with seconds comes back every night", t(0, 0, 30), t(12, 0),
            {{t(0, 0, 29), false}, {t(0, 0, 30), true}, {t(0, 0, 40), false},
                {t(0, 1, 0), false}, {t(23, 59, 59), false}, {t(0, 0, 0), false},
                {t(0, 0, 30), true}}},
        {"set within its minute before its second", t(12, 0, 30), t(12, 0, 10),
            {{t(12, 0, 20), false}, {t(12, 0, 30), true}}},
        {"set within its minute after its second waits a day", t(12, 0, 30), t(12, 0, 40),
            {{t(12, 0, 41), false}, {t(12, 1, 0), false}, {t(23, 0), false},
                {t(0, 0, 1), false}, {t(12, 0, 30), true}}},
        {"00:00:00 is ready even when set within its minute", t(0, 0), t(0, 0, 45),
            {{t(0, 0, 46), true}, {t(0, 0, 50), false}}},
        {"leaving the minute for an earlier time re-arms it", t(12, 0, 30), t(11, 0),
            {{t(12, 0, 30), true}, {t(11, 59, 0), false}, {t(12, 0, 30), true}}},
        {"switched off through its second, it stays quiet when switched on", t(12, 0, 30), t(11, 0),
            {{t(12, 0, 30), false, Switch::Off}, {t(12, 0, 35), false, Switch::On},
                {t(12, 0, 59), false}}},
        {"switched off before its second, on again late in the minute", t(12, 0, 30), t(11, 0),
            {{t(12, 0, 20), false, Switch::Off}, {t(12, 0, 40), true, Switch::On}}},
        {"switching off keeps the alarm time for the next day", t(12, 0, 30), t(11, 0),
            {{t(11, 0, 1), false, Switch::Off}, {t(12, 0, 30), false}, {t(12, 5), false, Switch::On},
                {t(0, 0, 1), false}, {t(12, 0, 30), true}}},
    };

    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        TimeOfDayAlarm alarm = alarmAt(c.alarm, c.setAt);
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.at.toString(QStringLiteral("HH:mm:ss.zzz")).toStdString());
            if (step.enable != Switch::Keep)
                alarm.setEnabled(step.enable == Switch::On);
            EXPECT_EQ(alarm.check(step.at), step.fires);
        }
    }
}

TEST(TimeOfDayAlarm, NeverGoesOffWhileSwitchedOff)
{
    TimeOfDayAlarm alarm; // switched off from the start
    ASSERT_TRUE(alarm.setHour(12, t(11, 0)));
    for (int s = 0; s < 60; ++s)
        EXPECT_FALSE(alarm.check(t(12, 0, s)));
    EXPECT_EQ(alarm.alarmTime(), t(12, 0));
}

TEST(TimeOfDayAlarm, RejectsPartsOutOfRangeAndKeepsItsTime)
{
    struct Setter {
        const char* name;
        int value;
        bool accepted;
        bool (TimeOfDayAlarm::*set)(int, QTime);
    };
    const std::vector<Setter> setters = {
        {"hour 23", 23, true, &TimeOfDayAlarm::setHour},
        {"hour 24", 24, false, &TimeOfDayAlarm::setHour},
        {"hour -1", -1, false, &TimeOfDayAlarm::setHour},
        {"minute 59", 59, true, &TimeOfDayAlarm::setMinute},
        {"minute 60", 60, false, &TimeOfDayAlarm::setMinute},
        {"minute -1", -1, false, &TimeOfDayAlarm::setMinute},
        {"second 59", 59, true, &TimeOfDayAlarm::setSecond},
        {"second 60", 60, false, &TimeOfDayAlarm::setSecond},
        {"second -5", -5, false, &TimeOfDayAlarm::setSecond},
    };
    for (const Setter& s : setters) {
        SCOPED_TRACE(s.name);
        TimeOfDayAlarm alarm = alarmAt(t(7, 8, 9), t(1, 0));
        EXPECT_EQ((alarm.*s.set)(s.value, t(1, 0)), s.accepted);
        if (s.accepted) {
            EXPECT_NE(alarm.alarmTime(), t(7, 8, 9));
        } else {
            EXPECT_EQ(alarm.alarmTime(), t(7, 8, 9));
            EXPECT_TRUE(alarm.errorString().contains(QString::number(s.value)));
        }
    }
}

TEST(TimeOfDayAlarm, NextChangeIsTheNearestMomentThatMatters)
{
    struct Case {
        const char* name;
        QTime alarm;
        QTime now;
        QTime next;
    };
    const std::vector<Case> cases = {
        {"an hour before: the alarm second", t(12, 0, 30), t(11, 0), t(12, 0, 30)},
        {"within the minute before the second", t(12, 0, 30), t(12, 0, 10), t(12, 0, 30)},
        {"a moment before the second", t(12, 0), t(11, 59, 59, 500), t(12, 0)},
        {"at the second: the end of the minute", t(12, 0, 30), t(12, 0, 30), t(12, 1)},
        {"after the second: the end of the minute", t(12, 0, 30), t(12, 0, 45), t(12, 1)},
        {"after the minute: midnight", t(12, 0, 30), t(12, 1), t(0, 0)},
        {"a moment before midnight", t(12, 0, 30), t(23, 59, 59, 999), t(0, 0)},
        {"midnight alarm from the evening", t(0, 0), t(23, 59, 59), t(0, 0)},
        {"midnight alarm at midnight", t(0, 0), t(0, 0), t(0, 1)},
        {"midnight alarm within its minute", t(0, 0), t(0, 0, 30), t(0, 1)},
        {"midnight alarm after its minute", t(0, 0), t(0, 1), t(0, 0)},
        {"the last minute of the day ends at midnight", t(23, 59, 30), t(23, 59, 40), t(0, 0)},
        {"the last minute of the day from the evening", t(23, 59, 30), t(23, 0), t(23, 59, 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TimeOfDayAlarm alarm = alarmAt(c.alarm, t(1, 0));
        EXPECT_EQ(alarm.nextChange(c.now), c.next);
    }
}

// Whatever the alarm, checking only at the moments that nextChange() names
// must see the same alarms as checking every 300 ms, each at its exact due
// moment: that is what lets the clock sleep between them.
TEST(TimeOfDayAlarm, SleepingUntilNextChangeMissesNoAlarm)
{
    const std::vector<QTime> alarms = {t(0, 0), t(0, 0, 30), t(12, 0), t(12, 0, 30), t(23, 59, 59)};
    const int start = t(10, 0).msecsSinceStartOfDay();
    const int span = 2 * kMsPerDay;
    const auto dial = [](qint64 ms) { return QTime::fromMSecsSinceStartOfDay(int(ms % kMsPerDay)); };

    for (const QTime& at : alarms) {
        SCOPED_TRACE(at.toString().toStdString());
        TimeOfDayAlarm poller = alarmAt(at, dial(start));
        TimeOfDayAlarm sleeper = alarmAt(at, dial(start));
        std::vector<qint64> polled;
        std::vector<qint64> slept;
        for (qint64 now = start; now < start + span; now += 300) {
            if (poller.check(dial(now)))
                polled.push_back(now);
        }
        for (qint64 now = start; now < start + span;) {
            if (sleeper.check(dial(now)))
                slept.push_back(now);
            const int ahead = sleeper.nextChange(dial(now)).msecsSinceStartOfDay() - int(now % kMsPerDay);
            now += ahead > 0 ? ahead : ahead + kMsPerDay;
        }
        ASSERT_EQ(slept.size(), 2u);
        ASSERT_EQ(polled.size(), slept.size());
        for (size_t i = 0; i < slept.size(); ++i) {
            EXPECT_EQ(dial(slept[i]), at);
            EXPECT_GE(polled[i], slept[i]);
            EXPECT_LT(polled[i], slept[i] + 300);
        }
    }
}

} // namespace
