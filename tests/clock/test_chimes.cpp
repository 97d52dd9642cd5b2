// Which chime point the clock's alarm is armed for, and what sounds when it
// goes off, with the clock driven by a fake time and the sound player faked.
#include "clock/Chimes.h"
#include "platform/FakeSoundPlayer.h"
#include "platform/TimeOfDayClock.h"
#include "platform/TimeSource.h"
#include "settings/Settings.h"
#include "tests/events/QtPrinters.h"

#include <QCoreApplication>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>

#include "../common/TimeZoneGuard.h"

#include <ostream>
#include <vector>

using Call = FakeSoundPlayer::Call;
using SoundKind = FakeSoundPlayer::Kind;

// Lets gtest print a Call as its kind and its file. The table is indexed by the kind's integer
// value, so it must list the kinds in the order of FakeSoundPlayer::Kind.
static void PrintTo(const Call& call, std::ostream* os)
{
    static const char* const kinds[] = {"async", "sync", "stop"};
    *os << kinds[int(call.kind)] << ' ';
    PrintTo(call.file, os);
}

namespace {

// Fixed names that are put into the settings, so expected calls can name the files. The fake
// player never reads them.
const QString kQuarterFile = QStringLiteral("/chimes/quarter.wav");
const QString kHalfFile = QStringLiteral("/chimes/half.wav");
const QString kHourFile = QStringLiteral("/chimes/hour.wav");

// argc and argv are static because QCoreApplication keeps references to them for as long as it
// lives. The application is made only once for the whole run.
void ensureApp()
{
    static int argc = 1;
    static char name[] = "test_chimes";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv); // lives for the whole run
}

// Every time is built on one fixed date, so times in different cases can be compared directly.
QDateTime at(QTime time, int day = 20)
{
    return QDateTime(QDate(2027, 1, day), time);
}

QString word(const char* name)
{
    return QStringLiteral(":/sounds/KVXW%1.wav").arg(QLatin1String(name));
}

Call async(const QString& file) { return {SoundKind::Async, file}; }
Call sync(const QString& file) { return {SoundKind::Sync, file}; }

std::vector<Call> times(int count, const Call& call)
{
    return std::vector<Call>(count, call);
}

// Builds the calls expected for a spoken time: the leading word and the hour are played
// synchronously, and the minute word, if there is one, asynchronously. For example, said("10",
// "45M") gives three calls.
std::vector<Call> said(const char* hour, const char* minute = nullptr)
{
    std::vector<Call> calls = {sync(word("TIS")), sync(word(hour))};
    if (minute)
        calls.push_back(async(word(minute)));
    return calls;
}

// Which chime points are enabled. All fields default to false, which means none.
struct Chosen {
    bool ding15 = false;
    bool ding30 = false;
    bool ding1h = false;
};

class ChimesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureApp(); }

    void SetUp() override
    {
        settings.v15File = kQuarterFile;
        settings.v30File = kHalfFile;
        settings.v1hFile = kHourFile;
        // Each time the alarm goes off, the fake wall time is recorded in fired.
        QObject::connect(&dingAlarm, &TimeOfDayClock::alarm, [this] { fired.push_back(time.now()); });
    }

    void choose(Chosen chosen)
    {
        settings.Ding15 = chosen.ding15;
        settings.Ding30 = chosen.ding30;
        settings.Ding1h = chosen.ding1h;
    }

    // Moves the wall clock and the monotonic clock together, as time does.
    void advance(qint64 ms)
    {
        time.advanceMs(ms);
        monotonicMs += ms;
    }

    // Runs the clock as its timer would, each wake-up exactly when asked,
    // and a last test at the end.
    void runUntil(const QDateTime& end)
    {
        // Each step moves time by the smaller of the wake delay and the time left to end, then
        // lets the clock test the time. A negative delay means the clock is stopped, so time jumps
        // straight to end.
        while (time.now() < end) {
            const int delay = dingAlarm.pendingWakeDelayMs();
            if (delay < 0) { // stopped: nothing to wake for
                advance(time.now().msecsTo(end));
                return;
            }
            advance(std::min<qint64>(delay, time.now().msecsTo(end)));
            dingAlarm.testNow();
        }
    }

    // The computer slept, or the clock was set: only the wall clock moves.
    void jumpTo(const QDateTime& when)
    {
        // The monotonic counter stays where it is, so the clock sees wall time move with no time
        // passing.
        time.set(when);
        dingAlarm.testNow();
    }

    std::vector<Call> calls() const
    {
        // Copied into a std::vector so that EXPECT_EQ can compare it and print it with PrintTo.
        return std::vector<Call>(sound.calls().begin(), sound.calls().end());
    }

    // Declaration order matters. time and monotonicMs exist before dingAlarm reads them, and
    // chimes is built last because it takes the others.
    FakeTimeSource time{at(QTime(10, 0))};
    qint64 monotonicMs = 1000;
    TimeOfDayClock dingAlarm{time, [this] { return monotonicMs; }};
    Settings settings;
    FakeSoundPlayer sound;
    Chimes chimes{settings, sound, dingAlarm, time};
    std::vector<QDateTime> fired;
};

struct ArmCase {
    const char* name;
    Chosen chosen;
    QTime now;
    QTime alarm;
    int kind;
};

TEST_F(ChimesTest, ArmsTheNextEnabledPointAfterTheCurrentMinute)
{
    const Chosen quarter{true, false, false};
    const Chosen half{false, true, false};
    const Chosen hour{false, false, true};
    const Chosen all{true, true, true};
    // The cases show the rules. Quarter means :15 and :45 only. A point inside its current minute
    // is skipped, so 10:15:00 arms 10:45. The earliest enabled point wins. Points wrap past
    // midnight.
    const ArmCase cases[] = {
        {"quarter at the hour", quarter, QTime(10, 0), QTime(10, 15), Chimes::Quarter},
        {"quarter half a minute before", quarter, QTime(10, 14, 30), QTime(10, 15), Chimes::Quarter},
        {"quarter in its own minute", quarter, QTime(10, 15, 0), QTime(10, 45), Chimes::Quarter},
        {"quarter at 10:44:59", quarter, QTime(10, 44, 59), QTime(10, 45), Chimes::Quarter},
        {"quarter at 10:45", quarter, QTime(10, 45), QTime(11, 15), Chimes::Quarter},
        {"quarter into the next day", quarter, QTime(23, 50), QTime(0, 15), Chimes::Quarter},
        {"half at 10:29:59", half, QTime(10, 29, 59), QTime(10, 30), Chimes::HalfHour},
        {"half in its own minute", half, QTime(10, 30), QTime(11, 30), Chimes::HalfHour},
        {"half at 10:40", half, QTime(10, 40), QTime(11, 30), Chimes::HalfHour},
        {"half at 23:45", half, QTime(23, 45), QTime(0, 30), Chimes::HalfHour},
        {"hour at 10:00", hour, QTime(10, 0), QTime(11, 0), Chimes::FullHour},
        {"hour at 10:14", hour, QTime(10, 14), QTime(11, 0), Chimes::FullHour},
        {"hour at 10:59:59", hour, QTime(10, 59, 59), QTime(11, 0), Chimes::FullHour},
        {"hour at 23:00", hour, QTime(23, 0), QTime(0, 0), Chimes::FullHour},
        {"quarter and hour at 23:50", {true, false, true}, QTime(23, 50), QTime(0, 0), Chimes::FullHour},
        {"half and hour at 10:31", {false, true, true}, QTime(10, 31), QTime(11, 0), Chimes::FullHour},
        {"quarter and half at 10:20", {true, true, false}, QTime(10, 20), QTime(10, 30), Chimes::HalfHour},
        {"quarter and half at 10:50", {true, true, false}, QTime(10, 50), QTime(11, 15), Chimes::Quarter},
        {"all at 10:00", all, QTime(10, 0), QTime(10, 15), Chimes::Quarter},
        {"all at 10:15", all, QTime(10, 15), QTime(10, 30), Chimes::HalfHour},
        {"all at 10:30:10", all, QTime(10, 30, 10), QTime(10, 45), Chimes::Quarter},
        {"all at 10:45", all, QTime(10, 45), QTime(11, 0), Chimes::FullHour},
        {"all at 23:59", all, QTime(23, 59), QTime(0, 0), Chimes::FullHour},
    };
    // All the cases share one fixture. Each sets the time and choice, then re-arms from that time.
    for (const ArmCase& c : cases) {
        SCOPED_TRACE(c.name);
        time.set(at(c.now));
        choose(c.chosen);
        chimes.kvxCheckDing();
        EXPECT_TRUE(dingAlarm.isEnabled());
        EXPECT_EQ(dingAlarm.alarmTime(), c.alarm);
        EXPECT_EQ(chimes.ChimeKind(), c.kind);
    }
}

TEST_F(ChimesTest, NoChimeChosenSwitchesTheAlarmOffAndKeepsTheKind)
{
    time.set(at(QTime(10, 0)));
    choose({false, true, false});
    chimes.kvxCheckDing();
    ASSERT_EQ(chimes.ChimeKind(), Chimes::HalfHour);

    choose({});
    // With no point chosen, the alarm is switched off, but its 10:30 time and the half-hour kind
    // are kept. Running to 11:00 then fires and plays nothing.
    chimes.kvxCheckDing();
    EXPECT_FALSE(dingAlarm.isEnabled());
    EXPECT_EQ(dingAlarm.alarmTime(), QTime(10, 30));
    EXPECT_EQ(chimes.ChimeKind(), Chimes::HalfHour);

    runUntil(at(QTime(11, 0)));
    EXPECT_TRUE(fired.empty());
    EXPECT_TRUE(sound.calls().isEmpty());
}

struct FireCase {
    const char* name;
    Chosen chosen;
    bool sound15;
    bool sound30;
    bool sound1h;
    bool repeat;
    QTime before;
    std::vector<Call> expected;
};

// Each case arms the alarm a minute before its point and runs the clock
// through the point.
TEST_F(ChimesTest, SoundsTheChimeOfTheKindArmed)
{
    const Chosen quarter{true, false, false};
    const Chosen half{false, true, false};
    const Chosen hour{false, false, true};
    // A true sound flag plays that kind's file asynchronously. A false one speaks the time. Repeat
    // applies only to the hour file, which then strikes synchronously on a 12-hour dial: 13:00
    // gives one stroke, and 00:00 and 12:00 give twelve.
    const FireCase cases[] = {
        {"quarter file", quarter, true, false, false, false, QTime(10, 14), {async(kQuarterFile)}},
        {"quarter spoken", quarter, false, false, false, false, QTime(10, 44), said("10", "45M")},
        {"quarter spoken while the half plays a file", {true, true, false}, false, true, false, false,
         QTime(10, 14), said("10", "15M")},
        {"half file", half, false, true, false, false, QTime(10, 29), {async(kHalfFile)}},
        {"half spoken", half, true, false, true, false, QTime(10, 29), said("10", "30M")},
        {"hour spoken, no minute word", hour, true, true, false, true, QTime(10, 59), said("11")},
        {"hour spoken at midnight", {true, false, true}, false, false, false, false, QTime(23, 59), said("0")},
        {"hour file once", hour, false, false, true, false, QTime(12, 59), {async(kHourFile)}},
        {"hour struck at 13:00", hour, false, false, true, true, QTime(12, 59), {sync(kHourFile)}},
        {"hour struck at 00:00", hour, false, false, true, true, QTime(23, 59), times(12, sync(kHourFile))},
        {"hour struck at 12:00", hour, false, false, true, true, QTime(11, 59), times(12, sync(kHourFile))},
    };
    for (const FireCase& c : cases) {
        SCOPED_TRACE(c.name);
        sound.clear();
        fired.clear();
        time.set(at(c.before));
        choose(c.chosen);
        settings.Sound15 = c.sound15;
        settings.Sound30 = c.sound30;
        settings.Sound1h = c.sound1h;
        settings.Repeat = c.repeat;
        chimes.kvxCheckDing();
        // 61 seconds from the minute before runs through the point, so exactly one firing is
        // expected.
        runUntil(time.now().addSecs(61));
        EXPECT_EQ(fired.size(), 1u);
        EXPECT_EQ(calls(), c.expected);
    }
}

// An empty file name is handed on as it is; the player makes it silence.
TEST_F(ChimesTest, EmptyFileNameIsHandedToThePlayer)
{
    settings.Sound15 = true;
    settings.v15File.clear();
    time.set(at(QTime(10, 14)));
    choose({true, false, false});
    chimes.kvxCheckDing();
    runUntil(at(QTime(10, 16)));
    EXPECT_EQ(calls(), std::vector<Call>{async(QString())});
}

TEST_F(ChimesTest, StrikesTheHoursOfATwelveHourDial)
{
    const struct {
        int hour;
        int strokes;
    } cases[] = {{0, 12}, {1, 1}, {11, 11}, {12, 12}, {13, 1}, {23, 11}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hour);
        sound.clear();
        // Hour 0 and hour 12 give twelve strokes, and hour 13 gives one, as the hour modulo 12
        // with 0 taken as 12.
        chimes.StrikeHours(c.hour);
        EXPECT_EQ(calls(), times(c.strokes, sync(kHourFile)));
    }
}

// The alarm's time is spoken, not the time at which the handler runs.
TEST_F(ChimesTest, SpeaksTheArmedTimeAndArmsTheNextPoint)
{
    time.set(at(QTime(10, 40)));
    choose({true, false, false});
    chimes.kvxCheckDing();
    // Arming at 10:40 set 10:45. The handler runs at 10:46:30 but speaks 10:45, then arms 11:15.
    time.set(at(QTime(10, 46, 30)));
    chimes.DingClockAlarm();
    EXPECT_EQ(calls(), said("10", "45M"));
    EXPECT_EQ(dingAlarm.alarmTime(), QTime(11, 15));
}

TEST_F(ChimesTest, ChimesEachPointInTurn)
{
    time.set(at(QTime(10, 14, 30)));
    choose({true, false, false});
    chimes.kvxCheckDing();
    EXPECT_EQ(dingAlarm.alarmTime(), QTime(10, 15));

    // After the first firing, the alarm has already moved on to 10:45.
    runUntil(at(QTime(10, 15, 1)));
    EXPECT_EQ(dingAlarm.alarmTime(), QTime(10, 45));
    runUntil(at(QTime(11, 20)));

    const std::vector<QDateTime> expectedTimes = {at(QTime(10, 15)), at(QTime(10, 45)), at(QTime(11, 15))};
    EXPECT_EQ(fired, expectedTimes);
    std::vector<Call> expected = said("10", "15M");
    for (const auto& more : {said("10", "45M"), said("11", "15M")})
        expected.insert(expected.end(), more.begin(), more.end());
    EXPECT_EQ(calls(), expected);
}

// A jump over the armed minute loses that chime; the next point after the
// new time chimes as usual. A jump back re-arms for the earlier point.
TEST_F(ChimesTest, ClockJumpRearmsFromTheNewTime)
{
    time.set(at(QTime(10, 30)));
    choose({true, false, false});
    chimes.kvxCheckDing();
    runUntil(at(QTime(10, 31)));

    // The alarm armed for 10:45 is jumped over, so 10:45 never sounds. The next point from 11:05
    // is 11:15.
    jumpTo(at(QTime(11, 5)));
    EXPECT_EQ(dingAlarm.alarmTime(), QTime(11, 15));
    runUntil(at(QTime(11, 16)));
    EXPECT_EQ(fired, std::vector<QDateTime>{at(QTime(11, 15))});
    EXPECT_EQ(calls(), said("11", "15M"));

    // Jumping backwards re-arms for the first point after 09:10.
    jumpTo(at(QTime(9, 10)));
    EXPECT_EQ(dingAlarm.alarmTime(), QTime(9, 15));
}

// Every word the talking clock can ask for is compiled into the program.
TEST_F(ChimesTest, EveryWordSpokenIsAResource)
{
    for (int hour = 0; hour < 24; ++hour) {
        for (int minute : {0, 15, 30, 45})
            chimes.SayTime(hour, minute);
    }
    // Two words at the full hour, three at each of the other points.
    ASSERT_EQ(sound.calls().size(), 24 * (2 + 3 * 3));
    for (const Call& call : sound.calls())
        EXPECT_TRUE(QFile::exists(call.file)) << call.file.toStdString();
}

} // namespace

namespace {

// Clocks go forward from 02:00 to 03:00: the quarter hours of the skipped
// hour are not sounded, 03:00 strikes as usual and so does 03:15.
TEST_F(ChimesTest, TheSkippedHourIsSilentAndTheHourAfterTheChangeChimes)
{
    // The zone is restored when the guard goes. The times are given in UTC and converted to local
    // time, so the test does not depend on the machine's zone.
    const TimeZoneGuard zone("Europe/Berlin");
    jumpTo(QDateTime::fromString(QStringLiteral("2027-03-28T00:50:00Z"), Qt::ISODate).toLocalTime());
    choose({true, false, true});
    chimes.kvxCheckDing();
    runUntil(QDateTime::fromString(QStringLiteral("2027-03-28T01:20:00Z"), Qt::ISODate).toLocalTime());
    std::vector<Call> expected = said("3");
    const std::vector<Call> quarterPast = said("3", "15M");
    expected.insert(expected.end(), quarterPast.begin(), quarterPast.end());
    EXPECT_EQ(calls(), expected);
}

} // namespace
