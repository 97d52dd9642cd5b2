#include "SchedulerFixture.h"

#include <functional>

namespace {

using schedtest::Ev;
using schedtest::SchedulerTest;
using schedtest::kToday;
using Flag = SchedulerHost::BusyFlag;

const std::vector<QString> kSaves { "SaveSettings", "SaveEvents", "SaveClockSettings" };

class Firing : public SchedulerTest {
protected:
    // Schedules from 12:00 and lets the clock run past `due` on today.
    void fireAt(QTime due)
    {
        scheduler.ScheduleNextEvent();
        runUntil(at(kToday, due.addSecs(1)));
    }
};

TEST_F(Firing, ActionThenCompletionThenSavesThenTheNextEvent)
{
    const quint64 meeting = add({ .name = "Meeting", .date = kToday, .time = QTime(14, 30), .cs = "/s.wav" });
    const quint64 next = add({ .name = "Next", .date = kToday, .time = QTime(17, 0) });

    fireAt(QTime(14, 30));

    std::vector<QString> expected { "notification Meeting - 14:30:00 | /s.wav" };
    expected.insert(expected.end(), kSaves.begin(), kSaves.end());
    EXPECT_EQ(log, expected);
    EXPECT_EQ(dateOf(meeting), kToday) << "a one-time event keeps its past date";
    EXPECT_EQ(scheduler.pendingEvent().RecordId, next);
    EXPECT_EQ(alarmClock.alarmTime(), QTime(17, 0));
}

struct DispatchRow {
    const char* name;
    Ev event;
    const char* expected; // nullptr: no action runs
};

void PrintTo(const DispatchRow& row, std::ostream* out) { *out << row.name; }

class FiringDispatch : public Firing, public ::testing::WithParamInterface<DispatchRow> { };

// Each type's action gets its data from the pending event; every event,
// with or without an action, is completed (here: deleted) and saved.
TEST_P(FiringDispatch, RunsTheActionOfTheTypeAndCompletes)
{
    Ev event = GetParam().event;
    event.date = kToday;
    event.time = QTime(14, 0);
    event.del = true;
    const quint64 id = add(event);

    fireAt(QTime(14, 0));

    const std::vector<QString> expected = GetParam().expected ? std::vector<QString> { GetParam().expected }
                                                              : std::vector<QString> {};
    EXPECT_EQ(actionEntries(), expected);
    EXPECT_FALSE(exists(id));
    EXPECT_EQ(host.EventCount, 0);
    EXPECT_EQ(entriesStartingWith("SaveEvents").size(), 1u)
        << "the deletion's save waits for the frame's (a shutdown's, before its request)";
}

INSTANTIATE_TEST_SUITE_P(Types, FiringDispatch,
    ::testing::Values(DispatchRow { "notification", { .name = "Note", .type = 0, .cs = "/c.wav" },
                          "notification Note - 14:00:00 | /c.wav" },
        DispatchRow { "launch", { .type = 1, .path = "/bin/prog", .param = "-a b", .url = "unused" }, "launch /bin/prog -a b" },
        DispatchRow { "url", { .type = 7, .path = "unused", .url = "https://example.org" }, "openUrl https://example.org" },
        DispatchRow { "shutdown", { .type = 2, .shutType = 3 }, "shutdown 3" },
        DispatchRow { "unknown shutdown kind", { .type = 2, .shutType = 77 }, "shutdown 77" },
        DispatchRow { "time sync", { .type = 5 }, "synchronizeTime" },
        DispatchRow { "mail message", { .type = 6, .mmAddress = "to@example.org", .mmSubj = "Subj", .mmBody = "Body" },
            "sendMailMessage to@example.org | Subj | Body" },
        DispatchRow { "mailbox", { .name = "Mail", .type = 3, .cs = "/m.wav" }, "checkMailbox Mail - 14:00:00 | /m.wav" },
        DispatchRow { "unknown type", { .type = 9 }, nullptr },
        DispatchRow { "negative type", { .type = -3 }, nullptr }),
    [](const auto& info) {
        QString name = QString::fromLatin1(info.param.name);
        name.replace(QLatin1Char(' '), QLatin1Char('_'));
        return name.toStdString();
    });

TEST_F(Firing, TypesWithoutAnActionAreCompletedSilently)
{
    actions.available = { EventType::Notification };
    const quint64 launch = add({ .date = kToday, .time = QTime(14, 0), .type = 1, .del = true, .path = "/bin/x" });
    const quint64 shutdown = add({ .date = kToday, .time = QTime(15, 0), .type = 2, .del = true });

    scheduler.ScheduleNextEvent();
    runUntil(at(kToday, QTime(15, 0, 1)));

    EXPECT_TRUE(actionEntries().empty());
    EXPECT_FALSE(exists(launch));
    EXPECT_FALSE(exists(shutdown));
}

TEST_F(Firing, DisableAtTheAlarmTimeDoesNothingAtAll)
{
    const quint64 first = add({ .name = "First", .date = kToday, .time = QTime(14, 0), .del = true });
    const quint64 second = add({ .name = "Second", .date = kToday, .time = QTime(15, 0) });
    scheduler.ScheduleNextEvent();
    host.config.Disable = true;

    runUntil(at(kToday, QTime(14, 0, 5)));

    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(exists(first));
    EXPECT_TRUE(alarmClock.isEnabled());
    EXPECT_EQ(alarmClock.alarmTime(), QTime(14, 0));

    // Enabled again: the event that came due while disabled is passed over.
    host.config.Disable = false;
    scheduler.resync();
    EXPECT_EQ(scheduler.pendingEvent().RecordId, second);
    EXPECT_TRUE(exists(first));
}

struct BusyRow {
    const char* name;
    int type;
    Flag flag;
};

void PrintTo(const BusyRow& row, std::ostream* out) { *out << row.name; }

class FiringBusy : public Firing, public ::testing::WithParamInterface<BusyRow> { };

TEST_P(FiringBusy, FlagIsHeldForTheWholeAction)
{
    const quint64 id = add({ .date = kToday, .time = QTime(14, 0), .type = GetParam().type, .del = true });
    bool busyDuring = false;
    actions.duringAction = [&] { busyDuring = host.isBusy(GetParam().flag); };

    fireAt(QTime(14, 0));

    EXPECT_EQ(actionEntries().size(), 1u);
    EXPECT_TRUE(busyDuring);
    EXPECT_FALSE(host.isBusy(GetParam().flag));
    EXPECT_FALSE(exists(id));
}

TEST_P(FiringBusy, BusyActionIsSkippedButTheEventCompletes)
{
    const quint64 id = add({ .date = kToday, .time = QTime(14, 0), .type = GetParam().type, .del = true });
    host.setBusy(GetParam().flag, true);

    fireAt(QTime(14, 0));

    EXPECT_TRUE(actionEntries().empty());
    // A mail message that did not go out is kept for the user to send again.
    EXPECT_EQ(exists(id), GetParam().type == 6);
    EXPECT_EQ(actions.skipped.size(), 1u);
    EXPECT_TRUE(host.isBusy(GetParam().flag)) << "the flag belongs to the action still running";
    EXPECT_EQ(entriesStartingWith("SaveSettings").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(NetworkActions, FiringBusy,
    ::testing::Values(BusyRow { "time_sync", 5, Flag::SyncingTime }, BusyRow { "mail_message", 6, Flag::SendingMail },
        BusyRow { "mailbox", 3, Flag::CheckingMail }),
    [](const auto& info) { return std::string(info.param.name); });

// While the first mailbox check waits for its server, the user closes a
// dialog (which re-schedules) and a second mailbox event falls due. The
// second finds the check busy and is only completed; the first then
// completes its own record, not the one now pending.
TEST_F(Firing, MailboxCheckDuringAnotherOnlyCompletes)
{
    const quint64 first = add({ .name = "First", .date = kToday, .time = QTime(14, 0), .type = 3, .rec = true, .days = 1 });
    const quint64 second = add({ .name = "Second", .date = kToday, .time = QTime(14, 0, 30), .type = 3, .rec = true, .days = 1 });
    actions.duringAction = [&] {
        scheduler.ScheduleNextEvent();
        runUntil(at(kToday, QTime(14, 0, 31)));
    };

    fireAt(QTime(14, 0));

    EXPECT_EQ(actionEntries(), std::vector<QString> { "checkMailbox First - 14:00:00 | " });
    EXPECT_EQ(dateOf(first), kToday.addDays(1));
    EXPECT_EQ(timeOf(first), QTime(14, 0));
    EXPECT_EQ(dateOf(second), kToday.addDays(1));
    EXPECT_EQ(timeOf(second), QTime(14, 0, 30));
    EXPECT_FALSE(host.isBusy(Flag::CheckingMail));
    EXPECT_EQ(scheduler.pendingEvent().RecordId, first) << "tomorrow 14:00:00 comes first";
}

// The request may end the program: the event must already be advanced and
// saved when it is made, and is not advanced a second time afterwards.
TEST_F(Firing, ShutdownIsCompletedAndSavedBeforeItsRequest)
{
    const quint64 id = add({ .date = kToday, .time = QTime(14, 0), .type = 2, .rec = true, .days = 1, .shutType = 3 });
    std::vector<QDate> savedDates;
    host.onSaveEvents = [&] { savedDates.push_back(dateOf(id)); };

    fireAt(QTime(14, 0));

    // Nothing changes after the request, so nothing is saved again.
    std::vector<QString> expected = kSaves;
    expected.push_back(QStringLiteral("shutdown 3"));
    EXPECT_EQ(log, expected);
    ASSERT_FALSE(savedDates.empty());
    EXPECT_EQ(savedDates.front(), kToday.addDays(1));
    EXPECT_EQ(dateOf(id), kToday.addDays(1));
    EXPECT_EQ(timeOf(id), QTime(14, 0));
}

TEST_F(Firing, OneTimeShutdownIsDeletedOnceAndItsNeighbourUntouched)
{
    const quint64 shutdown = add({ .name = "A shutdown", .date = kToday, .time = QTime(14, 0), .type = 2, .del = true });
    const quint64 neighbour = add({ .name = "B next", .date = kToday.addDays(-1), .time = QTime(9, 0), .del = true });

    fireAt(QTime(14, 0));

    EXPECT_FALSE(exists(shutdown));
    ASSERT_TRUE(exists(neighbour));
    EXPECT_EQ(dateOf(neighbour), kToday.addDays(-1));
    EXPECT_EQ(host.EventCount, 1);
    EXPECT_EQ(entriesStartingWith("eventsPageChanged").size(), 1u);
}

struct SameTimeRow {
    const char* name;
    EvIndex index;
    std::vector<QString> order;
};

void PrintTo(const SameTimeRow& row, std::ostream* out) { *out << row.name; }

class FiringSameTime : public Firing, public ::testing::WithParamInterface<SameTimeRow> { };

// Every eligible event due in the same second fires right after the pending
// one, in active index order; one 30 seconds later fires at its own time.
TEST_P(FiringSameTime, AllEventsOfTheSameSecondFire)
{
    const QTime due(14, 30);
    add({ .name = "A", .date = kToday, .time = due, .del = true });
    add({ .name = "B", .date = kToday, .time = due, .rec = true, .days = 7 });
    const quint64 inactive = add({ .name = "C", .date = kToday, .time = due, .inactive = true });
    add({ .name = "D", .date = kToday, .time = QTime(14, 30, 0, 400) });
    const quint64 startup = add({ .name = "S", .date = kToday, .time = due, .type = 4 });
    add({ .name = "E", .date = kToday, .time = QTime(14, 30, 30) });
    table.setActiveIndex(GetParam().index);

    scheduler.ScheduleNextEvent();
    runUntil(at(kToday, QTime(14, 31)));

    std::vector<QString> expected;
    for (const QString& name : GetParam().order)
        expected.push_back("notification " + name + " - " + (name == "E" ? "14:30:30" : "14:30:00") + " | ");
    EXPECT_EQ(actionEntries(), expected);
    EXPECT_EQ(dateOf(inactive), kToday);
    EXPECT_EQ(dateOf(startup), kToday);
}

INSTANTIATE_TEST_SUITE_P(Indexes, FiringSameTime,
    ::testing::Values(SameTimeRow { "ascending_names", EvIndex::ANameIndex, { "A", "B", "D", "E" } },
        SameTimeRow { "descending_names", EvIndex::DNameIndex, { "B", "D", "A", "E" } }),
    [](const auto& info) { return std::string(info.param.name); });

struct IdentityRow {
    const char* name;
    std::function<void(Firing&, quint64 target)> change;
    // Changed before the alarm: whether the target still fires, and whether
    // its record is left (a completed target is deleted). Changed during
    // the action, it has fired: whether its record is left.
    bool firesIfChangedBefore;
    bool leftIfChangedBefore;
    bool leftIfChangedDuring;
};

void PrintTo(const IdentityRow& row, std::ostream* out) { *out << row.name; }

// When the table changes: between choosing and the alarm, or while the
// action waits in its own event loop.
enum class When { BeforeTheAlarm, DuringTheAction };

class FiringIdentity : public Firing, public ::testing::WithParamInterface<std::tuple<IdentityRow, When>> { };

void deleteByName(Firing& f, const QString& name)
{
    for (int pos = 0; pos < f.table.recordCount(); ++pos) {
        if (f.table.recordAt(pos).text(EvField::EvName) == name) {
            f.table.locateId(f.table.idAt(pos));
            f.table.deleteRecord();
            --f.host.EventCount;
            return;
        }
    }
}

// The table changes under the pending event. An event that no longer holds
// its occurrence when the alarm goes off does not fire; one that loses it
// during its own action is not completed. Never is a neighbour that now
// sits at the remembered Position completed in its place.
TEST_P(FiringIdentity, CompletesTheFiredRecordOrNone)
{
    const auto& [row, when] = GetParam();
    const std::vector<QString> others { "Aaa", "Bbb", "Zzz" };
    for (const QString& name : others)
        add({ .name = name, .date = kToday, .time = QTime(16, 0), .del = true });
    const quint64 target = add({ .name = "Target", .date = kToday, .time = QTime(14, 0), .del = true });
    scheduler.ScheduleNextEvent();
    ASSERT_EQ(scheduler.pendingEvent().RecordId, target);

    if (when == When::BeforeTheAlarm)
        row.change(*this, target);
    else
        actions.duringAction = [this, &row, target] { row.change(*this, target); };
    runUntil(at(kToday, QTime(14, 0, 1)));

    const bool before = when == When::BeforeTheAlarm;
    const bool fires = !before || row.firesIfChangedBefore;
    EXPECT_EQ(actionEntries(), fires ? std::vector<QString> { "notification Target - 14:00:00 | " }
                                     : std::vector<QString> {});
    EXPECT_EQ(exists(target), before ? row.leftIfChangedBefore : row.leftIfChangedDuring);
    for (const QString& name : { QStringLiteral("Bbb"), QStringLiteral("Zzz") }) {
        bool found = false;
        for (int pos = 0; pos < table.recordCount(); ++pos)
            found = found || table.recordAt(pos).text(EvField::EvName) == name;
        EXPECT_TRUE(found) << name.toStdString() << " must not be completed in the target's place";
    }
}

INSTANTIATE_TEST_SUITE_P(TableChanges, FiringIdentity,
    ::testing::Combine(
        ::testing::Values(
            IdentityRow { "resorted", [](Firing& f, quint64) { f.table.setActiveIndex(EvIndex::DNameIndex); }, true,
                false, false },
            IdentityRow { "shrunk", [](Firing& f, quint64) { deleteByName(f, QStringLiteral("Aaa")); }, true, false,
                false },
            IdentityRow { "grown",
                [](Firing& f, quint64) { f.add({ .name = "A0", .date = kToday, .time = QTime(16, 0), .del = true }); },
                true, false, false },
            IdentityRow { "deleted", [](Firing& f, quint64) { deleteByName(f, QStringLiteral("Target")); }, false,
                false, false },
            IdentityRow { "moved_by_an_edit",
                [](Firing& f, quint64 target) {
                    f.table.locateId(target);
                    f.table.edit();
                    f.table.setDate(EvField::EvDate, kToday.addDays(1));
                    f.table.post();
                },
                false, true, true },
            IdentityRow { "switched_off",
                [](Firing& f, quint64 target) {
                    f.table.locateId(target);
                    f.table.edit();
                    f.table.setBool(EvField::EvInactive, true);
                    f.table.post();
                },
                false, true, false }),
        ::testing::Values(When::BeforeTheAlarm, When::DuringTheAction)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name)
            + (std::get<1>(info.param) == When::BeforeTheAlarm ? "_before_the_alarm" : "_during_the_action");
    });

} // namespace
