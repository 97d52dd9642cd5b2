// How a firing's completion relates to the work of its network action, which
// goes on after the firing: a one-time mail message marked EvDelete is
// deleted only once its server has accepted it; every other event completes
// and saves at its firing.
#include "SchedulerFixture.h"

namespace {

using schedtest::SchedulerTest;
using schedtest::kToday;
using Flag = SchedulerHost::BusyFlag;

class NetworkCompletion : public SchedulerTest {
protected:
    void SetUp() override { actions.keepNetworkRunning = true; }
    // Schedules from 12:00 and lets the clock run past `due` on today.
    void fireAt(QTime due)
    {
        scheduler.ScheduleNextEvent();
        runUntil(at(kToday, due.addSecs(1)));
    }
    size_t saves() const { return entriesStartingWith(QStringLiteral("SaveEvents")).size(); }
};

class MailOutcome : public NetworkCompletion, public ::testing::WithParamInterface<bool> { };

TEST_P(MailOutcome, OneTimeMailIsDeletedOnlyWhenSent)
{
    const bool sent = GetParam();
    const quint64 mail = add({ .name = "Mail", .date = kToday, .time = QTime(14, 0), .type = 6, .del = true });
    const quint64 next = add({ .name = "Next", .date = kToday, .time = QTime(15, 0) });
    fireAt(QTime(14, 0));
    ASSERT_EQ(actions.running.size(), 1u);
    EXPECT_TRUE(exists(mail)) << "kept while the server is asked";
    EXPECT_TRUE(host.isBusy(Flag::SendingMail));
    EXPECT_EQ(scheduler.pendingEvent().RecordId, next) << "the chain goes on meanwhile";
    const size_t savesAtFiring = saves();

    std::exchange(actions.running, {}).front()(sent);
    EXPECT_EQ(exists(mail), !sent);
    EXPECT_FALSE(host.isBusy(Flag::SendingMail));
    EXPECT_EQ(saves(), savesAtFiring + (sent ? 1 : 0)) << "the deletion is saved at once";
    EXPECT_EQ(host.EventCount, sent ? 1 : 2);
}

INSTANTIATE_TEST_SUITE_P(SentOrNot, MailOutcome, ::testing::Bool());

struct OtherCase {
    const char* name;
    int type;
    bool del;
    bool rec;
};

void PrintTo(const OtherCase& c, std::ostream* out) { *out << c.name; }

class OtherNetworkEvents : public NetworkCompletion, public ::testing::WithParamInterface<OtherCase> { };

// Only that deletion waits: other events of a network type complete at
// their firing, whatever their work brings later.
TEST_P(OtherNetworkEvents, CompleteAtTheirFiring)
{
    const OtherCase& c = GetParam();
    const quint64 id = add({ .date = kToday, .time = QTime(14, 0), .type = c.type, .del = c.del, .rec = c.rec, .days = 1 });
    fireAt(QTime(14, 0));
    ASSERT_EQ(actions.running.size(), 1u);
    const bool deleted = c.del && !c.rec;
    EXPECT_EQ(exists(id), !deleted);
    if (c.rec) {
        EXPECT_EQ(dateOf(id), kToday.addDays(1));
    }
    const size_t savesAtFiring = saves();
    std::exchange(actions.running, {}).front()(false);
    EXPECT_EQ(saves(), savesAtFiring) << "nothing more to save";
    EXPECT_EQ(exists(id), !deleted);
}

INSTANTIATE_TEST_SUITE_P(Table, OtherNetworkEvents,
    ::testing::Values(OtherCase { "recurring_mail", 6, true, true }, OtherCase { "one_time_mail_kept_anyway", 6, false, false },
        OtherCase { "mailbox_check_deleted", 3, true, false }, OtherCase { "time_sync_deleted", 5, true, false }),
    [](const auto& info) { return std::string(info.param.name); });

// A mail message that finds another one still being sent is not sent: it
// says so, and a one-time one is kept; the first one's flag stays set.
TEST_F(NetworkCompletion, MailSkippedAsBusyIsKept)
{
    const quint64 first = add({ .name = "First", .date = kToday, .time = QTime(14, 0), .type = 6, .del = true });
    const quint64 second = add({ .name = "Second", .date = kToday, .time = QTime(14, 0, 2), .type = 6, .del = true });
    fireAt(QTime(14, 0, 2));
    ASSERT_EQ(actions.running.size(), 1u);
    EXPECT_EQ(actions.skipped, std::vector<QString> { "6 Second - 14:00:02" });
    EXPECT_TRUE(exists(second));
    EXPECT_TRUE(host.isBusy(Flag::SendingMail));

    std::exchange(actions.running, {}).front()(true);
    EXPECT_FALSE(exists(first));
    EXPECT_TRUE(exists(second));
    EXPECT_FALSE(host.isBusy(Flag::SendingMail));
}

// The record was edited while the message was on its way: the acceptance
// completes the occurrence that fired, and an event moved since stays.
TEST_F(NetworkCompletion, AnEditDuringTheSendingKeepsTheEvent)
{
    const quint64 mail = add({ .name = "Mail", .date = kToday, .time = QTime(14, 0), .type = 6, .del = true });
    fireAt(QTime(14, 0));
    ASSERT_EQ(actions.running.size(), 1u);
    ASSERT_TRUE(table.locateId(mail));
    table.edit();
    table.setTime(EvField::EvTime, QTime(18, 0));
    table.post();

    std::exchange(actions.running, {}).front()(true);
    EXPECT_TRUE(exists(mail));
    EXPECT_EQ(timeOf(mail), QTime(18, 0));
}

} // namespace
