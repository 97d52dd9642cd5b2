// The scheduler while an editor works on the table: it schedules afresh for
// every change the editor makes, and its own changes leave the editor's
// place in the table alone.
#include "SchedulerFixture.h"

#include <functional>

namespace {

using schedtest::Ev;
using schedtest::SchedulerTest;
using schedtest::kToday;

// Helpers that change the table the way the editor does: through edit and post, or through
// deleteRecord.
class Interplay : public SchedulerTest {
public:
    // As an editor does it: edit the record, change it, post.
    void editRecord(quint64 id, const std::function<void()>& change)
    {
        table.locateId(id);
        table.edit();
        change();
        table.post();
    }
    quint64 idNamed(const QString& name) const
    {
        for (int pos = 0; pos < table.recordCount(); ++pos) {
            if (table.recordAt(pos).text(EvField::EvName) == name)
                return table.idAt(pos);
        }
        // Zero when no record has the name. It is also the RecordId that pendingEvent holds before
        // any scheduling.
        return 0;
    }
    void removeRecord(quint64 id)
    {
        table.locateId(id);
        table.deleteRecord();
        // Keeps the host's count in step with the table, as add() does for additions.
        --host.EventCount;
    }
};

// A change that an editor makes after "Two" is pending, and what the alarm must then be armed for.
// An empty name means the alarm must end up switched off.
struct FollowRow {
    const char* name;
    std::function<void(Interplay&, quint64 pending)> change;
    QString armedFor; // name of the event then pending; empty: alarm off
    QTime alarm {};
};

void PrintTo(const FollowRow& row, std::ostream* out) { *out << row.name; }

class FollowsTheTable : public Interplay, public ::testing::WithParamInterface<FollowRow> { };

// Pending is "Two" at 14:00; "Three" follows at 15:00.
TEST_P(FollowsTheTable, EveryChangeByAnEditorSchedulesAfresh)
{
    const quint64 pending = add({ .name = "Two", .date = kToday, .time = QTime(14, 0) });
    add({ .name = "Three", .date = kToday, .time = QTime(15, 0) });
    scheduler.ScheduleNextEvent();
    ASSERT_EQ(scheduler.pendingEvent().RecordId, pending);

    // The scheduler is not called again after the change, so any new arming must come from the
    // table change itself.
    GetParam().change(*this, pending);

    if (GetParam().armedFor.isEmpty()) {
        EXPECT_FALSE(alarmClock.isEnabled());
        return;
    }
    ASSERT_TRUE(alarmClock.isEnabled());
    EXPECT_EQ(alarmClock.alarmTime(), GetParam().alarm);
    EXPECT_EQ(record(scheduler.pendingEvent().RecordId).text(EvField::EvName), GetParam().armedFor);
    EXPECT_TRUE(log.empty()) << "scheduling saves nothing";
}

// In other_moved_earlier, 12:30 is still ahead of the fake 12:00. In renamed, the alarm keeps
// 14:00, but the pending name is read again from the table. In all_removed, the second removal
// uses position 0 because Three is then the only record left.
INSTANTIATE_TEST_SUITE_P(Changes, FollowsTheTable,
    ::testing::Values(
        FollowRow { "pending_removed", [](Interplay& t, quint64 p) { t.removeRecord(p); }, "Three", QTime(15, 0) },
        FollowRow { "added_earlier",
            [](Interplay& t, quint64) { t.add({ .name = "One", .date = kToday, .time = QTime(13, 0) }); }, "One",
            QTime(13, 0) },
        FollowRow { "pending_moved_later",
            [](Interplay& t, quint64 p) { t.editRecord(p, [&] { t.table.setTime(EvField::EvTime, QTime(16, 0)); }); },
            "Three", QTime(15, 0) },
        FollowRow { "other_moved_earlier",
            [](Interplay& t, quint64) {
                // Found by name because the factory only receives the id of the pending event.
                t.editRecord(t.idNamed("Three"), [&] { t.table.setTime(EvField::EvTime, QTime(12, 30)); });
            },
            "Three", QTime(12, 30) },
        FollowRow { "pending_switched_off",
            [](Interplay& t, quint64 p) { t.editRecord(p, [&] { t.table.setBool(EvField::EvInactive, true); }); },
            "Three", QTime(15, 0) },
        FollowRow { "renamed",
            [](Interplay& t, quint64 p) { t.editRecord(p, [&] { t.table.setString(EvField::EvName, "Two!"); }); },
            "Two!", QTime(14, 0) },
        FollowRow { "all_removed",
            [](Interplay& t, quint64 p) {
                t.removeRecord(p);
                t.removeRecord(t.table.idAt(0));
            },
            "" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Interplay, ChangesBeforeTheFirstSchedulingAreLeftToIt)
{
    // The start-up pass schedules once the table is loaded and caught up.
    add({ .name = "Soon", .date = kToday, .time = QTime(13, 0) });
    // Adding an event before the first ScheduleNextEvent does not arm the alarm.
    EXPECT_FALSE(alarmClock.isEnabled());
    EXPECT_EQ(scheduler.pendingEvent().RecordId, 0u);
}

TEST_F(Interplay, AnEventAddedByAnEditorFiresBeforeTheEditorCloses)
{
    add({ .name = "Later", .date = kToday, .time = QTime(18, 0) });
    scheduler.ScheduleNextEvent();
    runUntil(at(kToday, QTime(12, 30)));
    // The alarm is armed for Later at 18:00, so this new daily event at 12:31 must take its place.
    // It must then fire once and move on to tomorrow.
    const quint64 added = add({ .name = "Added", .date = kToday, .time = QTime(12, 31), .rec = true, .days = 1 });

    runUntil(at(kToday, QTime(12, 31, 1)));

    EXPECT_EQ(actionEntries(), std::vector<QString> { "notification Added - 12:31:00 | " });
    EXPECT_EQ(dateOf(added), kToday.addDays(1));
}

// What the user has in hand when an event fires: the record at the cursor,
// with a name typed but not yet posted.
struct PlaceRow {
    const char* name;
    Ev fired;
    bool userOnFired; // the user edits the event that fires
    bool firedLeft; // its record is still there afterwards
};

void PrintTo(const PlaceRow& row, std::ostream* out) { *out << row.name; }

class KeepsThePlace : public Interplay, public ::testing::WithParamInterface<PlaceRow> { };

TEST_P(KeepsThePlace, AFiringLeavesTheUsersRecordAndTypingInPlace)
{
    const PlaceRow& row = GetParam();
    // Extra records five days ahead give the cursor neighbours, so that a cursor move would show.
    add({ .name = "A before", .date = kToday.addDays(5), .time = QTime(9, 0) });
    const quint64 fired = add(row.fired);
    const quint64 other = add({ .name = "Other", .date = kToday.addDays(5), .time = QTime(9, 0) });
    add({ .name = "Z after", .date = kToday.addDays(5), .time = QTime(9, 0) });
    const quint64 users = row.userOnFired ? fired : other;
    scheduler.ScheduleNextEvent();
    // The user's record is open with a name change that has not been posted; the firing must leave
    // both the cursor and the typed text as they are.
    table.locateId(users);
    table.edit();
    const QString typed = record(users).text(EvField::EvName) + " typed";
    table.setString(EvField::EvName, typed);
    int scrolls = 0;
    // Counts every cursor move while events fire; a temporary move away and back would still be
    // counted.
    QObject::connect(&table, &EvTable::afterScroll, [&] { ++scrolls; });

    runUntil(at(kToday, QTime(14, 0, 1)));

    ASSERT_EQ(actionEntries().size(), 1u);
    EXPECT_EQ(exists(fired), row.firedLeft);
    if (exists(users)) {
        EXPECT_EQ(table.currentId(), users);
        EXPECT_EQ(scrolls, 0) << "controls that follow the cursor never see another record";
        EXPECT_EQ(table.asString(EvField::EvName), typed);
        EXPECT_EQ(record(users).text(EvField::EvName), typed) << "the firing saves the table as it stands";
    } else {
        EXPECT_EQ(table.asString(EvField::EvName), "Other") << "the record that followed the deleted one";
    }
    if (row.fired.rec) {
        // The recurring event fired at today's 14:00, so one daily step puts it tomorrow.
        EXPECT_EQ(dateOf(fired), kToday.addDays(1));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, KeepsThePlace,
    ::testing::Values(
        PlaceRow { "another_event_recurs",
            { .name = "Fired", .date = kToday, .time = QTime(14, 0), .rec = true, .days = 1 }, false, true },
        PlaceRow { "another_event_deleted", { .name = "Fired", .date = kToday, .time = QTime(14, 0), .del = true },
            false, false },
        PlaceRow { "the_edited_event_recurs",
            { .name = "Fired", .date = kToday, .time = QTime(14, 0), .rec = true, .days = 1 }, true, true },
        PlaceRow { "the_edited_event_deleted", { .name = "Fired", .date = kToday, .time = QTime(14, 0), .del = true },
            true, false }),
    [](const auto& info) { return std::string(info.param.name); });

// An editor changes the table while the first of two events due at 14:00
// runs its action (which takes a second): the rest of the batch fires from
// the table as it then stands, and still saves once.
struct BatchEditRow {
    const char* name;
    std::function<void(Interplay&, quint64 second)> change;
    std::vector<QString> fired;
};

void PrintTo(const BatchEditRow& row, std::ostream* out) { *out << row.name; }

class EditsDuringABatch : public Interplay, public ::testing::WithParamInterface<BatchEditRow> { };

TEST_P(EditsDuringABatch, TheRestOfTheBatchFollowsTheTable)
{
    // First and Second both fall due at 14:00, and both are deleted once they fire; Third, at
    // 15:00, must be the pending event afterwards.
    add({ .name = "First", .date = kToday, .time = QTime(14, 0), .del = true });
    const quint64 second = add({ .name = "Second", .date = kToday, .time = QTime(14, 0), .del = true });
    add({ .name = "Third", .date = kToday, .time = QTime(15, 0) });
    scheduler.ScheduleNextEvent();
    // Each action moves the fake clock on by a second, so when First's action ends it is 14:00:01.
    actions.everyAction = [this] { time.advanceMs(1000); };
    // The fake clears duringAction before it runs it, so the editor's change happens only once,
    // inside First's action.
    actions.duringAction = [this, second] { GetParam().change(*this, second); };

    runUntil(at(kToday, QTime(14, 0, 5)));

    EXPECT_EQ(actionEntries(), GetParam().fired);
    // The whole batch logs a single SaveEvents, whichever records the change removed or added.
    EXPECT_EQ(entriesStartingWith("SaveEvents").size(), 1u);
    EXPECT_EQ(record(scheduler.pendingEvent().RecordId).text(EvField::EvName), "Third");
    EXPECT_EQ(alarmClock.alarmTime(), QTime(15, 0));
}

// In the last row, Added falls due at 14:00:01, which is reached while First's action runs, so it
// fires after Second in the same batch.
INSTANTIATE_TEST_SUITE_P(Changes, EditsDuringABatch,
    ::testing::Values(
        BatchEditRow { "a_due_event_removed", [](Interplay& t, quint64 s) { t.removeRecord(s); },
            { "notification First - 14:00:00 | " } },
        BatchEditRow { "a_due_event_switched_off",
            [](Interplay& t, quint64 s) { t.editRecord(s, [&t] { t.table.setBool(EvField::EvInactive, true); }); },
            { "notification First - 14:00:00 | " } },
        // Due while the action ran: re-planning for the edit must not pass
        // over it, nor over Second.
        BatchEditRow { "an_event_added_that_came_due_meanwhile",
            [](Interplay& t, quint64) {
                t.add({ .name = "Added", .date = kToday, .time = QTime(14, 0, 1), .del = true });
            },
            { "notification First - 14:00:00 | ", "notification Second - 14:00:00 | ",
                "notification Added - 14:00:01 | " } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Interplay, ACatchUpAfterAClockJumpLeavesTheUsersRecordInPlace)
{
    // Daily and Gone are both at 13:00; Gone ends today and has its delete flag set. Mine, three
    // days ahead, is the user's record.
    add({ .name = "Daily", .date = kToday, .time = QTime(13, 0), .rec = true, .days = 1 });
    add({ .name = "Gone", .date = kToday, .time = QTime(13, 0), .del = true, .rec = true, .days = 1,
        .useFinDate = true, .finDate = kToday });
    const quint64 users = add({ .name = "Mine", .date = kToday.addDays(3), .time = QTime(9, 0) });
    scheduler.ScheduleNextEvent();
    table.locateId(users);
    int scrolls = 0;
    QObject::connect(&table, &EvTable::afterScroll, [&] { ++scrolls; });

    // The jump past 13:00 passes over Daily and Gone without the alarm waking in between.
    jumpTo(at(kToday, QTime(16, 0)));

    // Gone has been removed, yet the cursor stays on Mine and no scroll was signalled.
    EXPECT_EQ(table.recordCount(), 2);
    EXPECT_EQ(table.currentId(), users);
    EXPECT_EQ(scrolls, 0);
}

} // namespace
