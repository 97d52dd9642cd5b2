/*
 * Tests Scheduler::CompleteEvent, which acts on the record at the cursor: it moves a recurring
 * event one step on, deletes an event that is finished and has its delete flag set, or leaves the
 * record alone. DeleteCurrentEvent is tested too. Each table row adds its event and then a past
 * neighbour that also has its delete flag set, so every case also checks that only the located
 * record is touched.
 */
#include "SchedulerFixture.h"

namespace {

using schedtest::Ev;
using schedtest::SchedulerTest;

// The three results a case can expect; date and time in the row only matter for Moved.
enum class Outcome { Unchanged, Deleted, Moved };

struct CompletionRow {
    const char* name;
    Ev event;
    Outcome outcome;
    QDate date {}; // where a moved event lands
    QTime time {};
};

void PrintTo(const CompletionRow& row, std::ostream* out) { *out << row.name; }

class CompleteEvent : public SchedulerTest, public ::testing::WithParamInterface<CompletionRow> { };

TEST_P(CompleteEvent, OneStepOnOrDeletedOrKept)
{
    const CompletionRow& row = GetParam();
    const quint64 id = add(row.event);
    const quint64 neighbour = add({ .name = "zz neighbour", .date = QDate(2020, 1, 1), .time = QTime(1, 0), .del = true });
    table.locateId(id);

    scheduler.CompleteEvent();

    switch (row.outcome) {
    case Outcome::Unchanged:
        EXPECT_FALSE(table.isEditing());
        EXPECT_EQ(dateOf(id), row.event.date);
        EXPECT_EQ(timeOf(id), row.event.time);
        EXPECT_TRUE(log.empty());
        break;
    case Outcome::Deleted:
        EXPECT_FALSE(exists(id));
        EXPECT_EQ(host.EventCount, 1);
        EXPECT_EQ(log, (std::vector<QString> { "SaveEvents", "eventsPageChanged" }));
        break;
    case Outcome::Moved:
        // A moved record is left in edit mode, so the test posts it before it reads the new
        // values.
        EXPECT_TRUE(table.isEditing()) << "the caller posts";
        table.post();
        EXPECT_EQ(dateOf(id), row.date);
        EXPECT_EQ(timeOf(id), row.time);
        EXPECT_TRUE(log.empty()) << "a move is saved by the caller";
        break;
    }
    EXPECT_TRUE(exists(neighbour));
}

// The year 2001 is not a leap year, so a monthly step from Jan 31 clamps to Feb 28.
const QDate kDay(2001, 1, 31);

// In ninety_minutes, 23:00 plus 90 minutes is 00:30 on the end date, which still counts. In the
// past_the_end rows, a two-day step lands a day after the end date, so the delete flag alone
// decides. zero_step keeps its record even though its delete flag is set, and stepping a day past
// 9999-12-31 ends the series.
INSTANTIATE_TEST_SUITE_P(Cases, CompleteEvent,
    ::testing::Values(
        CompletionRow { "one_time_kept", { .date = kDay, .time = QTime(10, 0), .months = 1 }, Outcome::Unchanged },
        CompletionRow { "one_time_deleted", { .date = kDay, .time = QTime(10, 0), .del = true }, Outcome::Deleted },
        CompletionRow { "month_end", { .date = kDay, .time = QTime(10, 0), .rec = true, .months = 1 }, Outcome::Moved,
            QDate(2001, 2, 28), QTime(10, 0) },
        CompletionRow { "ninety_minutes_onto_the_end_date",
            { .date = kDay, .time = QTime(23, 0), .rec = true, .minutes = 90, .useFinDate = true, .finDate = kDay.addDays(1) },
            Outcome::Moved, kDay.addDays(1), QTime(0, 30) },
        CompletionRow { "past_the_end_date_deleted",
            { .date = kDay, .time = QTime(10, 0), .del = true, .rec = true, .days = 2, .useFinDate = true,
                .finDate = kDay.addDays(1) },
            Outcome::Deleted },
        CompletionRow { "past_the_end_date_kept",
            { .date = kDay, .time = QTime(10, 0), .rec = true, .days = 2, .useFinDate = true, .finDate = kDay.addDays(1) },
            Outcome::Unchanged },
        CompletionRow { "end_date_before_the_event",
            { .date = kDay, .time = QTime(10, 0), .del = true, .rec = true, .days = 1, .useFinDate = true,
                .finDate = kDay.addDays(-30) },
            Outcome::Deleted },
        CompletionRow { "end_date_ignored_when_not_used",
            { .date = kDay, .time = QTime(10, 0), .rec = true, .days = 2, .finDate = kDay.addDays(1) }, Outcome::Moved,
            kDay.addDays(2), QTime(10, 0) },
        CompletionRow { "zero_step", { .date = kDay, .time = QTime(10, 0), .del = true, .rec = true }, Outcome::Unchanged },
        CompletionRow { "negative_step", { .date = kDay, .time = QTime(10, 0), .rec = true, .days = -1 },
            Outcome::Unchanged },
        CompletionRow { "last_date_a_record_holds",
            { .date = QDate(9999, 12, 31), .time = QTime(10, 0), .del = true, .rec = true, .days = 1 },
            Outcome::Deleted }),
    [](const auto& info) { return std::string(info.param.name); });

// With no records, no save is logged and the count stays at zero.
TEST_F(SchedulerTest, CompleteEventOnAnEmptyTableDoesNothing)
{
    scheduler.CompleteEvent();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(host.EventCount, 0);
}

// A record with only a name, and so no date or time, is neither moved nor removed.
TEST_F(SchedulerTest, CompleteEventOfABlankRecordKeepsIt)
{
    table.append();
    table.setString(EvField::EvName, QStringLiteral("blank"));
    table.post();
    host.EventCount = 1;
    scheduler.CompleteEvent();
    EXPECT_EQ(table.recordCount(), 1);
    EXPECT_FALSE(table.isEditing());
}

TEST_F(SchedulerTest, DeleteCurrentEventMovesToTheFollowingRecord)
{
    add({ .name = "A" });
    const quint64 b = add({ .name = "B" });
    const quint64 c = add({ .name = "C" });
    table.locateId(b);

    scheduler.DeleteCurrentEvent();
    // After B is deleted, the cursor rests on the record that followed it.
    EXPECT_EQ(table.currentId(), c);
    EXPECT_EQ(host.EventCount, 2);

    scheduler.DeleteCurrentEvent();
    EXPECT_EQ(table.recordCount(), 1);
    EXPECT_EQ(host.EventCount, 1);
    EXPECT_EQ(log, (std::vector<QString> { "SaveEvents", "eventsPageChanged", "SaveEvents", "eventsPageChanged" }));

    scheduler.DeleteCurrentEvent();
    // The table is already empty here, so this call logs no save, and the total stays at three.
    scheduler.DeleteCurrentEvent(); // nothing left to delete
    EXPECT_EQ(host.EventCount, 0);
    EXPECT_EQ(entriesStartingWith("SaveEvents").size(), 3u);
}

// The appended record is new and has not been posted, so the call deletes nothing and saves
// nothing.
TEST_F(SchedulerTest, DeleteCurrentEventLeavesANewUnpostedRecordAlone)
{
    add({ .name = "A" });
    table.append();
    scheduler.DeleteCurrentEvent();
    EXPECT_EQ(host.EventCount, 1);
    EXPECT_EQ(table.recordCount(), 1);
    EXPECT_TRUE(log.empty());
}

} // namespace
