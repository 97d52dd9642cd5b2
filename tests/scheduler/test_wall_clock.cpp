#include "SchedulerFixture.h"

#include "../common/TimeZoneGuard.h"
#include "scheduler/Recurrence.h"
#include "scheduler/ZonedRecurrence.h"

#include <QTimeZone>

namespace {

using schedtest::Ev;
using schedtest::SchedulerTest;

QDateTime utc(const char* iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

// The scheduler under the real rules of a zone. Each test sets the zone
// first, then starts the program's clock at an instant.
class WallClock : public SchedulerTest {
public:
    WallClock()
    {
        actions.everyAction = [this] { firedAt.push_back(time.now().toUTC()); };
    }

    // The program starts at `when`: the clock is set there (a jump), and
    // the start-up pass runs.
    void startAt(const QDateTime& when)
    {
        jumpTo(when.toLocalTime());
        scheduler.CatchUpEvents();
        scheduler.ScheduleNextEvent();
    }
    // Runs the clock and the event loop (for a firing found due late).
    void run(const QDateTime& until)
    {
        runUntil(until.toLocalTime());
        QCoreApplication::processEvents();
    }
    // The clock is stepped by `ms` against the monotonic clock.
    void step(qint64 ms)
    {
        jumpTo(time.now().addMSecs(ms));
        QCoreApplication::processEvents();
    }
    std::vector<QDateTime> firedAt;
};

// A fresh program for each row of a table: the scheduler's memory of what
// fired lasts a session.
class Session final : public WallClock {
    void TestBody() override { }
};

QDate localDate(const char* iso) { return QDate::fromString(QString::fromLatin1(iso), Qt::ISODate); }

// One event at a local date and time near a change of the UTC offset fires
// exactly once, at the expected instant: a reading skipped by the change at
// the change, a reading shown twice at its first showing.
TEST_F(WallClock, EventsAroundOffsetChangesFireOnceAtTheirInstant)
{
    struct Case {
        const char* name;
        const char* zone;
        const char* date;
        QTime time;
        bool daily;
        const char* start; // UTC
        std::vector<const char*> expected;
    };
    const std::vector<Case> cases = {
        {"Berlin spring, before", "Europe/Berlin", "2027-03-28", QTime(1, 30), false, "2027-03-27T22:00:00Z",
            {"2027-03-28T00:30:00Z"}},
        {"Berlin spring, skipped: at the change", "Europe/Berlin", "2027-03-28", QTime(2, 30), false,
            "2027-03-27T22:00:00Z", {"2027-03-28T01:00:00Z"}},
        {"Berlin spring, 8 s after", "Europe/Berlin", "2027-03-28", QTime(3, 0, 8), false, "2027-03-27T22:00:00Z",
            {"2027-03-28T01:00:08Z"}},
        {"Berlin spring, daily in the skipped hour", "Europe/Berlin", "2027-03-27", QTime(2, 30), true,
            "2027-03-26T22:00:00Z", {"2027-03-27T01:30:00Z", "2027-03-28T01:00:00Z", "2027-03-29T00:30:00Z"}},
        {"Berlin autumn, kept one-time in the repeated hour", "Europe/Berlin", "2027-10-31", QTime(2, 30), false,
            "2027-10-30T22:00:00Z", {"2027-10-31T00:30:00Z"}},
        {"Berlin autumn, daily in the repeated hour", "Europe/Berlin", "2027-10-30", QTime(2, 30), true,
            "2027-10-29T22:00:00Z", {"2027-10-30T00:30:00Z", "2027-10-31T00:30:00Z", "2027-11-01T01:30:00Z"}},
        {"New York spring, skipped", "America/New_York", "2027-03-14", QTime(2, 15), false, "2027-03-14T04:00:00Z",
            {"2027-03-14T07:00:00Z"}},
        {"New York autumn, repeated", "America/New_York", "2027-11-07", QTime(1, 30), false, "2027-11-07T04:00:00Z",
            {"2027-11-07T05:30:00Z"}},
        {"Lord Howe spring, skipped half hour", "Australia/Lord_Howe", "2027-10-03", QTime(2, 10), false,
            "2027-10-02T14:00:00Z", {"2027-10-02T15:30:00Z"}},
        {"Lord Howe autumn, repeated half hour", "Australia/Lord_Howe", "2027-04-04", QTime(1, 45), false,
            "2027-04-03T13:00:00Z", {"2027-04-03T14:45:00Z"}},
        {"Apia, daily through the skipped date", "Pacific/Apia", "2011-12-29", QTime(12, 0), true,
            "2011-12-29T12:00:00Z", {"2011-12-29T22:00:00Z", "2011-12-30T10:00:00Z", "2011-12-30T22:00:00Z"}},
        {"Kathmandu", "Asia/Kathmandu", "2027-01-01", QTime(8, 0), true, "2027-01-01T00:00:00Z",
            {"2027-01-01T02:15:00Z", "2027-01-02T02:15:00Z"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TimeZoneGuard zone(c.zone);
        Session p;
        p.startAt(utc(c.start));
        p.add({ .name = "E", .date = localDate(c.date), .time = c.time, .rec = c.daily, .days = c.daily ? 1 : 0 });
        p.scheduler.ScheduleNextEvent();
        p.run(utc(c.expected.back()).addSecs(3600));
        std::vector<QDateTime> expected;
        for (const char* at : c.expected)
            expected.push_back(utc(at));
        EXPECT_EQ(p.firedAt, expected);
    }
}

// The program stalls (or the thread is busy) across the end of the minute of
// its pending event: the event fires late, once, and the chain goes on.
TEST_F(WallClock, AStallAcrossTheMinuteFiresLateAndTheChainGoesOn)
{
    const TimeZoneGuard zone("Europe/Berlin");
    startAt(utc("2027-01-31T10:00:00Z"));
    add({ .name = "A", .date = localDate("2027-01-31"), .time = QTime(11, 0, 59) });
    add({ .name = "B", .date = localDate("2027-01-31"), .time = QTime(11, 1, 0) });
    add({ .name = "C", .date = localDate("2027-01-31"), .time = QTime(11, 5) });
    scheduler.ScheduleNextEvent();
    run(utc("2027-01-31T10:00:58Z"));
    time.advanceMs(3000); // stopped for 3 s; the monotonic clock moved too
    alarmClock.testNow();
    run(utc("2027-01-31T10:10:00Z"));
    EXPECT_EQ(firedAt, (std::vector<QDateTime> { utc("2027-01-31T10:01:01Z"), utc("2027-01-31T10:01:01Z"),
                           utc("2027-01-31T10:05:00Z") }));
}

// Steps of the clock: small ones fire what they pass, late; a big step
// forward misses it; no step makes an event fire twice.
TEST_F(WallClock, StepsOfTheClockNeitherSkipNorRepeat)
{
    struct Case {
        const char* name;
        qint64 stepMs;
        int fired; // times the one-time event at 12:00:05 fires
    };
    const std::vector<Case> cases = {
        {"1 s forward", 1000, 1},
        {"2 s forward", 2000, 1},
        {"10 s forward: missed", 10000, 0},
        {"1 s back", -1000, 1},
        {"2 s back", -2000, 1},
        {"10 s back", -10000, 1},
    };
    const TimeZoneGuard zone("UTC");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session p;
        p.startAt(utc("2027-01-31T12:00:00Z"));
        p.add({ .name = "Once", .date = localDate("2027-01-31"), .time = QTime(12, 0, 5) });
        p.add({ .name = "Later", .date = localDate("2027-01-31"), .time = QTime(12, 1) });
        p.scheduler.ScheduleNextEvent();
        p.run(utc("2027-01-31T12:00:04.500Z"));
        p.step(c.stepMs);
        p.run(utc("2027-01-31T12:00:30Z"));
        p.step(c.stepMs); // and the same step again after the firing
        p.run(utc("2027-01-31T12:02:00Z"));
        EXPECT_EQ(int(p.firedAt.size()), c.fired + 1) << "Later fires once in every case";
        ASSERT_FALSE(p.actionEntries().empty());
        EXPECT_EQ(p.actionEntries().back(), "notification Later - 12:01:00 | ");
    }
}

// Disable, then Enable a minute later: the occurrence in the disabled minute
// is not carried out, and the every-minute event goes on from now.
TEST_F(WallClock, EnableCatchesUpWhatFellDueWhileDisabled)
{
    const TimeZoneGuard zone("UTC");
    startAt(utc("2027-01-31T12:00:00Z"));
    const quint64 id = add({ .name = "Minute", .date = localDate("2027-01-31"), .time = QTime(12, 0, 30),
        .rec = true, .minutes = 1 });
    scheduler.ScheduleNextEvent();
    run(utc("2027-01-31T12:00:40Z"));
    host.config.Disable = true;
    run(utc("2027-01-31T12:01:45Z"));
    host.config.Disable = false;
    scheduler.resync();
    EXPECT_EQ(timeOf(id), QTime(12, 2, 30));
    run(utc("2027-01-31T12:03:00Z"));
    EXPECT_EQ(firedAt, (std::vector<QDateTime> { utc("2027-01-31T12:00:30Z"), utc("2027-01-31T12:02:30Z") }));
}

// 1,000 events due in the same second, with actions that take time: all
// fire, so do those that came due meanwhile, and everything is saved once.
TEST_F(WallClock, ASameSecondBatchFiresWhatCameDueMeanwhileAndSavesOnce)
{
    const TimeZoneGuard zone("UTC");
    startAt(utc("2027-01-31T12:00:00Z"));
    const QDate today = localDate("2027-01-31");
    for (int i = 0; i < 1000; ++i)
        add({ .name = "Batch", .date = today, .time = QTime(12, 0, 10), .del = i % 2 == 0 });
    const quint64 next = add({ .name = "Next", .date = today, .time = QTime(12, 0, 11) });
    const quint64 recurring = add({ .name = "Rec", .date = today, .time = QTime(12, 0, 12), .rec = true, .minutes = 5 });
    actions.everyAction = [this] {
        firedAt.push_back(time.now().toUTC());
        time.advanceMs(3); // each action takes 3 ms: the batch lasts 3 s
    };
    scheduler.ScheduleNextEvent();
    run(utc("2027-01-31T12:00:20Z"));

    EXPECT_EQ(firedAt.size(), 1002u);
    EXPECT_EQ(entriesStartingWith("SaveEvents").size(), 1u);
    EXPECT_EQ(entriesStartingWith("SaveSettings").size(), 1u);
    EXPECT_EQ(entriesStartingWith("SaveClockSettings").size(), 1u);
    EXPECT_EQ(host.EventCount, 502);
    EXPECT_EQ(dateOf(next), today);
    EXPECT_EQ(timeOf(recurring), QTime(12, 5, 12));
    EXPECT_EQ(actionEntries().back(), "notification Rec - 12:00:12 | ");
}

// No event fires twice: not after the clock is set back, not in an hour
// shown twice; recurring events of clock steps keep their rhythm in real
// time, neither silent nor in a burst.
TEST_F(WallClock, SetBackAndRepeatedHoursFireNothingTwice)
{
    struct Case {
        const char* name;
        const char* zone;
        Ev event;
        const char* start;
        qint64 setBackMs; // 0: no set-back, the zone's own change
        const char* setBackAt;
        const char* until;
        std::vector<const char*> expected;
    };
    const std::vector<Case> cases = {
        {"one-time, set back 2 minutes", "UTC", { .date = localDate("2027-01-31"), .time = QTime(12, 0) },
            "2027-01-31T11:59:00Z", -120000, "2027-01-31T12:01:00Z", "2027-01-31T12:10:00Z",
            {"2027-01-31T12:00:00Z"}},
        {"one-time, set back an hour", "UTC", { .date = localDate("2027-01-31"), .time = QTime(2, 30) },
            "2027-01-31T02:00:00Z", -3600000, "2027-01-31T02:45:00Z", "2027-01-31T04:00:00Z",
            {"2027-01-31T02:30:00Z"}},
        {"10 minutes, set back an hour", "UTC",
            { .date = localDate("2027-01-31"), .time = QTime(12, 0), .rec = true, .minutes = 10 },
            "2027-01-31T11:55:00Z", -3600000, "2027-01-31T12:05:00Z", "2027-01-31T13:01:00Z",
            {"2027-01-31T12:00:00Z", "2027-01-31T11:10:00Z", "2027-01-31T11:20:00Z", "2027-01-31T11:30:00Z",
                "2027-01-31T11:40:00Z", "2027-01-31T11:50:00Z", "2027-01-31T12:00:00Z"}},
        {"hourly, set back an hour", "UTC",
            { .date = localDate("2027-01-31"), .time = QTime(12, 0), .rec = true, .hours = 1 },
            "2027-01-31T11:55:00Z", -3600000, "2027-01-31T12:05:00Z", "2027-01-31T13:01:00Z",
            {"2027-01-31T12:00:00Z", "2027-01-31T12:00:00Z"}},
        // Days and hours: back to the first occurrence after the next one
        // moved back as far as the clock went (Feb 1 13:00 to Jan 29 13:00;
        // Apr 7 18:00 to Mar 28 18:00), not silent for the days set back.
        {"1 day 1 hour, set back 3 days", "UTC",
            { .date = localDate("2027-01-31"), .time = QTime(12, 0), .rec = true, .days = 1, .hours = 1 },
            "2027-01-31T11:55:00Z", -3 * 86400000LL, "2027-01-31T12:05:00Z", "2027-02-04T13:30:00Z",
            {"2027-01-31T12:00:00Z", "2027-01-30T11:00:00Z", "2027-01-31T12:00:00Z", "2027-02-01T13:00:00Z"}},
        {"1 day 1 hour, set back 100 days", "UTC",
            { .date = localDate("2027-01-31"), .time = QTime(12, 0), .rec = true, .days = 1, .hours = 1 },
            "2027-01-31T11:55:00Z", -100 * 86400000LL, "2027-01-31T12:05:00Z", "2027-02-02T15:00:00Z",
            {"2027-01-31T12:00:00Z", "2026-10-24T13:00:00Z", "2026-10-25T14:00:00Z"}},
        {"2 days 12 hours across Berlin spring, set back 10 days", "Europe/Berlin",
            { .date = localDate("2027-04-05"), .time = QTime(8, 0), .rec = true, .days = 2, .hours = 12 },
            "2027-04-05T05:55:00Z", -10 * 86400000LL, "2027-04-05T06:05:00Z", "2027-04-11T00:00:00Z",
            {"2027-04-05T06:00:00Z", "2027-03-28T18:00:00Z", "2027-03-31T06:00:00Z"}},
        {"kept one-time at 02:30, Berlin autumn", "Europe/Berlin",
            { .date = localDate("2027-10-31"), .time = QTime(2, 30) }, "2027-10-30T23:00:00Z", 0, nullptr,
            "2027-10-31T04:00:00Z", {"2027-10-31T00:30:00Z"}},
        {"10 minutes through Berlin autumn", "Europe/Berlin",
            { .date = localDate("2027-10-31"), .time = QTime(2, 30), .rec = true, .minutes = 10 },
            "2027-10-31T00:00:00Z", 0, nullptr, "2027-10-31T01:35:00Z",
            {"2027-10-31T00:30:00Z", "2027-10-31T00:40:00Z", "2027-10-31T00:50:00Z", "2027-10-31T01:00:00Z",
                "2027-10-31T01:10:00Z", "2027-10-31T01:20:00Z", "2027-10-31T01:30:00Z"}},
        {"hourly through Berlin autumn", "Europe/Berlin",
            { .date = localDate("2027-10-31"), .time = QTime(1, 0), .rec = true, .hours = 1 },
            "2027-10-30T22:00:00Z", 0, nullptr, "2027-10-31T03:30:00Z",
            {"2027-10-30T23:00:00Z", "2027-10-31T00:00:00Z", "2027-10-31T01:00:00Z", "2027-10-31T02:00:00Z",
                "2027-10-31T03:00:00Z"}},
        {"10 minutes through Berlin spring", "Europe/Berlin",
            { .date = localDate("2027-03-28"), .time = QTime(1, 40), .rec = true, .minutes = 10 },
            "2027-03-28T00:00:00Z", 0, nullptr, "2027-03-28T01:15:00Z",
            {"2027-03-28T00:40:00Z", "2027-03-28T00:50:00Z", "2027-03-28T01:00:00Z", "2027-03-28T01:10:00Z"}},
        {"daily 08:00 through Berlin spring", "Europe/Berlin",
            { .date = localDate("2027-03-27"), .time = QTime(8, 0), .rec = true, .days = 1 },
            "2027-03-27T06:00:00Z", 0, nullptr, "2027-03-29T07:00:00Z",
            {"2027-03-27T07:00:00Z", "2027-03-28T06:00:00Z", "2027-03-29T06:00:00Z"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TimeZoneGuard zone(c.zone);
        Session p;
        p.startAt(utc(c.start));
        Ev event = c.event;
        event.name = QStringLiteral("E");
        p.add(event);
        p.scheduler.ScheduleNextEvent();
        if (c.setBackAt) {
            p.run(utc(c.setBackAt));
            p.step(c.setBackMs);
            // From here the clock reads an hour (or two minutes) earlier.
            p.run(utc(c.until).addMSecs(c.setBackMs));
        } else {
            p.run(utc(c.until));
        }
        std::vector<QDateTime> expected;
        for (const char* at : c.expected)
            expected.push_back(utc(at));
        EXPECT_EQ(p.firedAt, expected);
    }
}

} // namespace

namespace {

// The catch-up's jump ahead gives what walking step by step gives, across
// changes of the UTC offset, for every kind of step.
TEST(ZonedRecurrence, CatchUpAgreesWithWalkingAcrossChanges)
{
    const TimeZoneGuard zone("Europe/Berlin");
    const std::vector<RecurrenceStep> steps = {
        RecurrenceStep::of(0, 0, 0, 10), RecurrenceStep::of(0, 0, 1, 0), RecurrenceStep::of(0, 0, 25, 0),
        RecurrenceStep::of(0, 1, 0, 0), RecurrenceStep::of(0, 1, 1, 0), RecurrenceStep::of(0, 3, 0, 45),
        RecurrenceStep::of(1, 0, 0, 30), RecurrenceStep::of(1, 0, 0, 0),
    };
    const ZonedRecurrence::Placed from = ZonedRecurrence::place({ QDate(2027, 3, 20), QTime(2, 30) });
    for (const char* now : { "2027-03-28T01:20:00Z", "2027-10-31T01:10:00Z", "2028-04-02T00:00:00Z" }) {
        const qint64 nowUtc = QDateTime::fromString(QString::fromLatin1(now), Qt::ISODate).toMSecsSinceEpoch();
        for (const RecurrenceStep& step : steps) {
            SCOPED_TRACE(testing::Message() << now << " step " << step.months << "/" << step.days << "/"
                                            << step.hours << "/" << step.minutes);
            ZonedRecurrence::Placed walked = from;
            while (walked.utc <= nowUtc)
                walked = ZonedRecurrence::advance(walked, step);
            const ZonedRecurrence::Placed jumped = ZonedRecurrence::nextAfter(from, step, nowUtc);
            EXPECT_EQ(jumped.utc, walked.utc);
            EXPECT_EQ(jumped.at, walked.at);
        }
    }
}

// On a day without a change the zone's arithmetic is the plain one.
TEST(ZonedRecurrence, WithoutAChangeItIsThePlainArithmetic)
{
    const TimeZoneGuard zone("Europe/Berlin");
    const Occurrence start { QDate(2027, 1, 31), QTime(23, 30) };
    for (const RecurrenceStep& step : { RecurrenceStep::of(1, 1, 0, 0), RecurrenceStep::of(0, 0, 1, 0),
             RecurrenceStep::of(0, 0, 25, 0), RecurrenceStep::of(13, 0, 0, 90) }) {
        EXPECT_EQ(ZonedRecurrence::advance(ZonedRecurrence::place(start), step).at,
            Recurrence::AdvanceOccurrence(start, step));
    }
}

} // namespace
