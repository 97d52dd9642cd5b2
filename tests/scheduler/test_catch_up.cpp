/*
 * Tests how Scheduler::CatchUpEvents brings overdue recurring events forward to their next
 * occurrence after the current time. Each test sets the fixture's fake clock, adds events with the
 * fixture's add(), runs one pass and reads back dates, times, the call log and the table's order.
 * The first group of cases is table-driven: each row gives the event, the time it starts at on
 * kToday and where the event must land. Separate tests cover the deletion of ended series with a
 * single save, a record still open in the editor, the order of every index, and a table of 100,000
 * far-behind events.
 */
#include "SchedulerFixture.h"

#include "scheduler/Recurrence.h"

#include <set>

namespace {

using schedtest::Ev;
using schedtest::SchedulerTest;
using schedtest::kToday;

// One catch-up case: the event as a test describes it, the time of day on kToday when the pass
// runs, and the date and time the record must hold afterwards.
struct CatchUpRow {
    const char* name;
    Ev event;
    QTime startedAt;
    QDate date; // expected afterwards
    QTime time;
};

// Lets GoogleTest show the row's name in failure output instead of a byte dump of the struct.
void PrintTo(const CatchUpRow& row, std::ostream* out) { *out << row.name; }

class CatchUp : public SchedulerTest, public ::testing::WithParamInterface<CatchUpRow> { };

TEST_P(CatchUp, MovesOverdueRecurringEventsToTheirNextFutureOccurrence)
{
    const CatchUpRow& row = GetParam();
    // The clock is set before the event is added, so the pass measures "overdue" against this
    // start time and not against the fixture's 12:00.
    time.set(at(kToday, row.startedAt));
    const quint64 id = add(row.event);

    scheduler.CatchUpEvents();

    EXPECT_EQ(dateOf(id), row.date);
    EXPECT_EQ(timeOf(id), row.time);
    EXPECT_FALSE(table.isEditing());
    // This also holds for the rows that move their event: the pass itself logs neither SaveEvents
    // nor eventsPageChanged.
    EXPECT_TRUE(log.empty()) << "moves are saved with the next save";
}

// Some traced cases follow. A daily 08:00 event run at 09:00 has missed today, so it lands
// tomorrow; run at 07:00, it lands today. At midnight, today's 00:00 equals now and is not taken,
// so the event goes to tomorrow. For the monthly event from the 31st, Dec 31 steps to Jan 31, then
// Feb 29, then Mar 29: the clamped day is kept, and Mar 29 is the first date after Mar 15. With an
// end date of today, tomorrow's occurrence is past the end, so the record stays where it was.
INSTANTIATE_TEST_SUITE_P(Cases, CatchUp,
    ::testing::Values(
        CatchUpRow { "daily_started_after_its_time", { .date = kToday.addDays(-10), .time = QTime(8, 0), .rec = true, .days = 1 },
            QTime(9, 0), kToday.addDays(1), QTime(8, 0) },
        CatchUpRow { "daily_started_before_its_time", { .date = kToday.addDays(-10), .time = QTime(8, 0), .rec = true, .days = 1 },
            QTime(7, 0), kToday, QTime(8, 0) },
        CatchUpRow { "hourly_over_five_days", { .date = kToday.addDays(-5), .time = QTime(10, 0), .rec = true, .hours = 1 },
            QTime(12, 30), kToday, QTime(13, 0) },
        // Fourteen days are 48 steps of 7 hours, so the event's grid passes
        // today at 00:30, 07:30 and 14:30. Dropping the whole days of the
        // jump's time addition would have put it at 17:30.
        CatchUpRow { "seven_hours_keeps_its_grid", { .date = kToday.addDays(-14), .time = QTime(0, 30), .rec = true, .hours = 7 },
            QTime(12, 0), kToday, QTime(14, 30) },
        CatchUpRow { "startup_message_earlier_today",
            { .date = kToday, .time = QTime(8, 0), .type = 4, .rec = true, .days = 1 }, QTime(9, 0), kToday.addDays(1), QTime(8, 0) },
        CatchUpRow { "inactive_is_moved_too", { .date = kToday.addDays(-3), .time = QTime(8, 0), .inactive = true, .rec = true, .days = 1 },
            QTime(9, 0), kToday.addDays(1), QTime(8, 0) },
        CatchUpRow { "one_time_with_a_step_untouched", { .date = kToday.addDays(-3), .time = QTime(8, 0), .days = 1 },
            QTime(9, 0), kToday.addDays(-3), QTime(8, 0) },
        CatchUpRow { "zero_step_untouched", { .date = kToday.addDays(-3), .time = QTime(8, 0), .rec = true },
            QTime(9, 0), kToday.addDays(-3), QTime(8, 0) },
        CatchUpRow { "due_exactly_now_untouched", { .date = kToday, .time = QTime(9, 0), .rec = true, .days = 1 },
            QTime(9, 0), kToday, QTime(9, 0) },
        CatchUpRow { "future_untouched", { .date = kToday, .time = QTime(10, 0), .rec = true, .minutes = 1 },
            QTime(9, 0), kToday, QTime(10, 0) },
        CatchUpRow { "monthly_from_the_31st", { .date = QDate(2023, 12, 31), .time = QTime(6, 0), .rec = true, .months = 1 },
            QTime(9, 0), QDate(2024, 3, 29), QTime(6, 0) },
        CatchUpRow { "midnight_year_boundary", { .date = QDate(2023, 12, 31), .time = QTime(0, 0), .rec = true, .days = 1 },
            QTime(0, 0), kToday.addDays(1), QTime(0, 0) },
        CatchUpRow { "day_zero_null_date", { .time = QTime(6, 0), .rec = true, .days = 1 }, QTime(9, 0), kToday.addDays(1), QTime(6, 0) },
        CatchUpRow { "negative_step_untouched", { .date = kToday.addDays(-3), .time = QTime(8, 0), .rec = true, .days = -1 },
            QTime(9, 0), kToday.addDays(-3), QTime(8, 0) },
        CatchUpRow { "end_date_passed_kept", { .date = kToday.addDays(-3), .time = QTime(8, 0), .rec = true, .days = 1,
                                                  .useFinDate = true, .finDate = kToday },
            QTime(9, 0), kToday.addDays(-3), QTime(8, 0) },
        CatchUpRow { "long_ended_series_kept", { .date = QDate(1, 1, 31), .time = QTime(8, 0), .rec = true, .months = 1,
                                                   .useFinDate = true, .finDate = QDate(2000, 1, 1) },
            QTime(9, 0), QDate(1, 1, 31), QTime(8, 0) },
        CatchUpRow { "next_on_the_end_date_placed", { .date = kToday.addDays(-3), .time = QTime(8, 0), .rec = true, .days = 1,
                                                        .useFinDate = true, .finDate = kToday.addDays(1) },
            QTime(9, 0), kToday.addDays(1), QTime(8, 0) }),
    [](const auto& info) { return std::string(info.param.name); });

// Three overdue daily events are added, and two of them have end dates that have already passed
// and their delete flag set. B moves to tomorrow, while A and C are removed.
TEST_F(SchedulerTest, CatchUpDeletesEndedEventsAndGoesOnWithTheNext)
{
    const quint64 ended = add({ .name = "A ended", .date = kToday.addDays(-3), .time = QTime(8, 0), .del = true, .rec = true,
        .days = 1, .useFinDate = true, .finDate = kToday.addDays(-1) });
    const quint64 next = add({ .name = "B next", .date = kToday.addDays(-3), .time = QTime(8, 0), .rec = true, .days = 1 });
    const quint64 alsoEnded = add({ .name = "C ended", .date = kToday.addDays(-3), .time = QTime(8, 0), .del = true,
        .rec = true, .days = 1, .useFinDate = true, .finDate = kToday.addDays(-2) });

    scheduler.CatchUpEvents();

    EXPECT_FALSE(exists(ended));
    EXPECT_FALSE(exists(alsoEnded));
    EXPECT_EQ(dateOf(next), kToday.addDays(1));
    // The host's count started at 3 from add(); each deletion takes one off it.
    EXPECT_EQ(host.EventCount, 1);
    // A single pair of entries is logged here, although two records were deleted.
    EXPECT_EQ(log, (std::vector<QString> { "SaveEvents", "eventsPageChanged" })) << "one save for the whole pass";
}

// With an empty table, nothing is saved and the events page is not refreshed.
TEST_F(SchedulerTest, CatchUpWithNoEventsDoesNothing)
{
    scheduler.CatchUpEvents();
    EXPECT_TRUE(log.empty());
}

// The record is left in edit mode with an unposted date. The pass must post it and then still move
// the event: from two days back at 08:00, with the fake clock at 12:00, it lands tomorrow.
TEST_F(SchedulerTest, CatchUpPostsAnEditorsChangedRecordFirst)
{
    const quint64 id = add({ .name = "Edited", .date = kToday.addDays(-1), .time = QTime(8, 0), .rec = true, .days = 1 });
    table.locateId(id);
    table.edit();
    table.setDate(EvField::EvDate, kToday.addDays(-2)); // not posted yet
    scheduler.CatchUpEvents();
    EXPECT_FALSE(table.isEditing());
    EXPECT_EQ(dateOf(id), kToday.addDays(1));
}

// The index the table is sorted by while events are added and caught up, and how many overdue
// events to add.
struct IndexRow {
    const char* name;
    EvIndex index;
    int events;
};

void PrintTo(const IndexRow& row, std::ostream* out) { *out << row.name; }

class CatchUpOrder : public SchedulerTest, public ::testing::WithParamInterface<IndexRow> { };

// In a date or time index a moved record changes place. Each record must
// still be visited once: moved exactly once, none lost or doubled, the
// index kept; every third record has ended and is deleted.
TEST_P(CatchUpOrder, EveryRecordIsHandledOnceInAnyIndex)
{
    // The index is set before any add(), so each record is placed into an order that is already
    // sorted.
    table.setActiveIndex(GetParam().index);
    std::vector<quint64> moved;
    std::set<quint64> deleted;
    for (int i = 0; i < GetParam().events; ++i) {
        // Dates spread over the last 40 days and times spread over the day, so the moves reshuffle
        // the index. Every event with i divisible by three ends yesterday and has its delete flag
        // set.
        const QDate date = kToday.addDays(-1 - i % 40);
        const QTime clock = QTime(i % 24, (i * 7) % 60);
        const bool ends = i % 3 == 0;
        const quint64 id = add({ .name = QStringLiteral("E%1").arg(i, 4, 10, QLatin1Char('0')), .date = date, .time = clock,
            .del = ends, .rec = true, .days = 1, .useFinDate = ends, .finDate = kToday.addDays(-1) });
        if (ends)
            deleted.insert(id);
        else
            moved.push_back(id);
    }
    // This event is already in the future, so it must stay as it is; it is the +1 in the record
    // count below.
    add({ .name = "Future", .date = kToday.addDays(5), .time = QTime(1, 0), .rec = true, .days = 1 });

    scheduler.CatchUpEvents();

    EXPECT_EQ(table.activeIndex(), GetParam().index);
    EXPECT_EQ(table.recordCount(), int(moved.size()) + 1);
    EXPECT_EQ(host.EventCount, table.recordCount());
    for (const quint64 id : deleted)
        EXPECT_FALSE(exists(id));
    for (const quint64 id : moved) {
        const QTime clock = timeOf(id);
        // A daily event whose time is after the fake 12:00 still has today's occurrence ahead of
        // it; an earlier time lands tomorrow.
        EXPECT_EQ(dateOf(id), clock > QTime(12, 0) ? kToday : kToday.addDays(1)) << clock.toString().toStdString();
    }
    // Sorting afresh must not change the order: every record is in its place.
    std::vector<quint64> order;
    for (int pos = 0; pos < table.recordCount(); ++pos)
        order.push_back(table.idAt(pos));
    // Switching through two other indexes and back re-sorts the table even when the parameter is
    // one of them. If records were left out of place, the fresh order would differ from the one
    // recorded above.
    table.setActiveIndex(EvIndex::ANameIndex);
    table.setActiveIndex(EvIndex::DTimeIndex);
    table.setActiveIndex(GetParam().index);
    for (int pos = 0; pos < table.recordCount(); ++pos)
        ASSERT_EQ(table.idAt(pos), order[size_t(pos)]) << "index order kept at " << pos;
}

INSTANTIATE_TEST_SUITE_P(Indexes, CatchUpOrder,
    ::testing::Values(IndexRow { "names_few", EvIndex::ANameIndex, 30 }, IndexRow { "names_many", EvIndex::DNameIndex, 300 },
        IndexRow { "dates_few", EvIndex::ADateIndex, 30 }, IndexRow { "dates_many", EvIndex::ADateIndex, 300 },
        IndexRow { "dates_down_few", EvIndex::DDateIndex, 30 }, IndexRow { "dates_down_many", EvIndex::DDateIndex, 300 },
        IndexRow { "times_few", EvIndex::ATimeIndex, 30 }, IndexRow { "times_down_many", EvIndex::DTimeIndex, 300 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SchedulerTest, CatchUpOfAFullTableOfLongOverdueEvents)
{
    // 100,000 events under a date index, each minute-stepped and far behind:
    // a walk step by step or a shift per moved record would not finish.
    table.setActiveIndex(EvIndex::ADateIndex);
    // The records are built outside the table and loaded in one call, so that setting up the test
    // does not pay for 100,000 sorted inserts.
    std::vector<EvRecord> rows(100000);
    for (int i = 0; i < int(rows.size()); ++i) {
        EvRecord& r = rows[size_t(i)];
        r.setString(EvField::EvName, QStringLiteral("e%1").arg(i));
        // Dates from 1900 to 2019 with steps of 1 to 3 minutes put every event very many steps
        // behind. No end date is set, so nothing is deleted.
        r.setDate(EvField::EvDate, QDate(1900 + i % 120, 1 + i % 12, 1 + i % 28));
        r.setTime(EvField::EvTime, QTime(i % 24, 0));
        r.setBool(EvField::EvRec, true);
        r.setInteger(EvField::EvRecMinutes, 1 + i % 3);
    }
    table.replaceRecords(std::move(rows));
    // add() is not used here, so the host's count is brought in line with the table by hand.
    host.EventCount = table.recordCount();

    scheduler.CatchUpEvents();

    ASSERT_EQ(table.recordCount(), 100000);
    const QDateTime now = time.now();
    for (int pos = 0; pos < table.recordCount(); ++pos) {
        const Occurrence due { table.recordAt(pos).asDate(EvField::EvDate), table.recordAt(pos).asTime(EvField::EvTime) };
        // The step is at most three minutes, so an occurrence after now but no later than three
        // minutes on shows that the pass reached the first future step and did not overshoot it.
        ASSERT_TRUE(Recurrence::IsFuture(due, now)) << pos;
        ASSERT_FALSE(Recurrence::IsFuture(due, now.addSecs(3 * 60))) << pos;
    }
}

} // namespace
