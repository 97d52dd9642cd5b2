#include "platform/TimeOfDayAlarm.h"

#include "../common/TimeZoneGuard.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

qint64 utc(const char* iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toMSecsSinceEpoch();
}

std::string iso(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODate).toStdString();
}

TimeOfDayAlarm alarmAt(QTime alarm, qint64 setAt)
{
    TimeOfDayAlarm a;
    a.setEnabled(true, setAt);
    EXPECT_TRUE(a.setHour(alarm.hour(), setAt));
    EXPECT_TRUE(a.setMinute(alarm.minute(), setAt));
    EXPECT_TRUE(a.setSecond(alarm.second(), setAt));
    return a;
}

// The instants at which an alarm set at `from` goes off, in order, as a
// driver that checks exactly at each armed instant sees them.
std::vector<std::string> firings(TimeOfDayAlarm& alarm, int count)
{
    std::vector<std::string> found;
    for (int i = 0; i < count; ++i) {
        const qint64 at = alarm.armedAt();
        EXPECT_FALSE(alarm.check(at - 1));
        EXPECT_TRUE(alarm.check(at));
        found.push_back(iso(at));
    }
    return found;
}

// Each alarm goes off at the UTC instant at which the local clock reads its
// time, once per reading: a reading in a skipped interval goes off at the
// change, a reading shown twice goes off twice.
TEST(TimeOfDayAlarm, GoesOffAtTheLocalReadingAcrossOffsetChanges)
{
    struct Case {
        const char* name;
        const char* zone;
        QTime alarm;
        const char* setAt; // UTC
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"Berlin spring: before the change", "Europe/Berlin", QTime(1, 30), "2027-03-27T12:00:00Z",
            {"2027-03-28T00:30:00Z", "2027-03-28T23:30:00Z"}},
        {"Berlin spring: in the skipped hour, at the change", "Europe/Berlin", QTime(2, 30), "2027-03-27T12:00:00Z",
            {"2027-03-28T01:00:00Z", "2027-03-29T00:30:00Z"}},
        {"Berlin spring: 8 s after the change", "Europe/Berlin", QTime(3, 0, 8), "2027-03-27T12:00:00Z",
            {"2027-03-28T01:00:08Z", "2027-03-29T01:00:08Z"}},
        {"Berlin autumn: the repeated hour twice", "Europe/Berlin", QTime(2, 30), "2027-10-30T12:00:00Z",
            {"2027-10-31T00:30:00Z", "2027-10-31T01:30:00Z", "2027-11-01T01:30:00Z"}},
        {"Berlin autumn: after the change", "Europe/Berlin", QTime(3, 30), "2027-10-30T12:00:00Z",
            {"2027-10-31T02:30:00Z", "2027-11-01T02:30:00Z"}},
        {"New York spring: in the skipped hour", "America/New_York", QTime(2, 15), "2027-03-13T12:00:00Z",
            {"2027-03-14T07:00:00Z", "2027-03-15T06:15:00Z"}},
        {"New York autumn: the repeated hour twice", "America/New_York", QTime(1, 30), "2027-11-06T12:00:00Z",
            {"2027-11-07T05:30:00Z", "2027-11-07T06:30:00Z", "2027-11-08T06:30:00Z"}},
        {"Lord Howe spring: a half hour skipped", "Australia/Lord_Howe", QTime(2, 10), "2027-10-02T00:00:00Z",
            {"2027-10-02T15:30:00Z", "2027-10-03T15:10:00Z"}},
        {"Lord Howe autumn: a half hour twice", "Australia/Lord_Howe", QTime(1, 45), "2027-04-03T00:00:00Z",
            {"2027-04-03T14:45:00Z", "2027-04-03T15:15:00Z", "2027-04-04T15:15:00Z"}},
        {"Apia: the skipped date goes off at the change", "Pacific/Apia", QTime(12, 0), "2011-12-29T12:00:00Z",
            {"2011-12-29T22:00:00Z", "2011-12-30T10:00:00Z", "2011-12-30T22:00:00Z"}},
        {"Kathmandu: a quarter-hour offset", "Asia/Kathmandu", QTime(8, 0), "2027-01-01T00:00:00Z",
            {"2027-01-01T02:15:00Z", "2027-01-02T02:15:00Z"}},
        {"an unknown zone counts as UTC", "Nowhere/Atlantis", QTime(8, 0), "2027-01-01T00:00:00Z",
            {"2027-01-01T08:00:00Z", "2027-01-02T08:00:00Z"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TimeZoneGuard zone(c.zone);
        TimeOfDayAlarm alarm = alarmAt(c.alarm, utc(c.setAt));
        EXPECT_EQ(firings(alarm, int(c.expected.size())), c.expected);
    }
}

// Edge-triggered: a check that comes late still goes off, once; only a
// rebase (the driver saw a jump) drops the passed instant.
TEST(TimeOfDayAlarm, LateChecksFireOnceAndRebaseDropsThePassedInstant)
{
    const TimeZoneGuard zone("Europe/Berlin");
    const qint64 due = utc("2027-01-31T11:00:30Z");
    struct Case {
        const char* name;
        std::vector<qint64> checks;
        std::vector<bool> fires;
    };
    const std::vector<Case> cases = {
        {"on time", {due - 1, due, due + 1}, {false, true, false}},
        {"2 s late across the end of its minute", {due - 10000, due + 30000}, {false, true}},
        {"an hour late", {due + 3600000, due + 3600001}, {true, false}},
        {"a check stepped back after firing", {due, due - 2000, due}, {true, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TimeOfDayAlarm alarm = alarmAt(QTime(12, 0, 30), utc("2027-01-31T10:00:00Z"));
        for (size_t i = 0; i < c.checks.size(); ++i)
            EXPECT_EQ(alarm.check(c.checks[i]), c.fires[i]) << "check " << i;
    }

    TimeOfDayAlarm alarm = alarmAt(QTime(12, 0, 30), utc("2027-01-31T10:00:00Z"));
    alarm.rebase(due + 10000);
    EXPECT_FALSE(alarm.check(due + 10000));
    EXPECT_EQ(iso(alarm.armedAt()), "2027-02-01T11:00:30Z");
}

TEST(TimeOfDayAlarm, SwitchingOnArmsFromNowAndOffKeepsTheTime)
{
    const qint64 noon = utc("2027-01-31T12:00:00Z");
    const TimeZoneGuard zone("UTC");
    TimeOfDayAlarm alarm = alarmAt(QTime(12, 0, 30), noon - 3600000);
    alarm.setEnabled(false, noon);
    EXPECT_FALSE(alarm.check(noon + 30000));
    EXPECT_EQ(alarm.alarmTime(), QTime(12, 0, 30));
    // Switched on after its time: tomorrow, not at once.
    alarm.setEnabled(true, noon + 40000);
    EXPECT_FALSE(alarm.check(noon + 40000));
    EXPECT_EQ(iso(alarm.armedAt()), "2027-02-01T12:00:30Z");
    // Set to the present second: that has passed, so tomorrow too.
    alarm.setSecond(40, noon + 40000);
    EXPECT_EQ(iso(alarm.armedAt()), "2027-02-01T12:00:40Z");
}

TEST(TimeOfDayAlarm, RejectsPartsOutOfRangeAndKeepsItsTime)
{
    struct Setter {
        const char* name;
        int value;
        bool accepted;
        bool (TimeOfDayAlarm::*set)(int, qint64);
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
    const qint64 now = utc("2027-01-31T01:00:00Z");
    for (const Setter& s : setters) {
        SCOPED_TRACE(s.name);
        TimeOfDayAlarm alarm = alarmAt(QTime(7, 8, 9), now);
        EXPECT_EQ((alarm.*s.set)(s.value, now), s.accepted);
        if (s.accepted) {
            EXPECT_NE(alarm.alarmTime(), QTime(7, 8, 9));
        } else {
            EXPECT_EQ(alarm.alarmTime(), QTime(7, 8, 9));
            EXPECT_TRUE(alarm.errorString().contains(QString::number(s.value)));
        }
    }
}

} // namespace
