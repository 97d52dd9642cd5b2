/*
 * Tests DialUpFrame, which runs one piece of work and, when Settings::BreakRC is on, compares the
 * number of dial-up connections listed before and after it and hangs up one line if that number
 * grew. The table cases feed a FakeDialUp two listings in call order and check how many listings
 * were taken and which handles were hung up. Further tests check that hanging up follows a work
 * that throws, that BreakRC is read only once the work is done, and that under ActionDispatcher it
 * happens while the busy flag is still set. The bus cases repeat the rule against
 * NetworkManagerDialUp talking to a mock NetworkManager on a private D-Bus.
 */
#include "actions/DialUpFrame.h"
#include "platform/FakeDialUp.h"
#include "platform/NetworkManagerDialUp.h"
#include "scheduler/ActionDispatcher.h"
#include "scheduler/PendingEvent.h"
#include "tests/common/MockNetworkManager.h"
#include "tests/common/PrivateBus.h"
#include "tests/common/TestApplication.h"
#include "tests/scheduler/SchedulerFixture.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using Listing = FakeDialUp::Listing;
using Connection = DialUp::Connection;

// Gives one "gsm" connection per handle, in the order given; an empty list gives a listing with
// zero connections, which is not the same as kFailed.
Listing lines(std::initializer_list<const char*> handles)
{
    Listing listing;
    for (const char* handle : handles)
        listing.connections.append({QString::fromLatin1(handle), QStringLiteral("gsm")});
    return listing;
}

// No connections and the second member set: the case names treat this as an enumeration that
// failed, which counts as zero before the work and never leads to a hang-up after it.
const Listing kFailed{{}, true};

struct FrameCase {
    const char* name;
    bool breakRC;
    Listing before;
    Listing after;
    // How many listings the frame is expected to ask for: 1 when only the before listing is taken,
    // 2 when the after listing is taken too.
    int enumerations;
    // Handles expected to be hung up, in order; empty means no hang-up call at all.
    QStringList hungUp;
};

class DialUpFrameCases : public ::testing::TestWithParam<FrameCase> { };

// Example, OneBeforeTwoAfterHangsUpTheLastListed: the count goes from 1 to 2, so exactly one line
// is hung up, and it is "/b", the last one in the after listing, even though "/a" is new too.
TEST_P(DialUpFrameCases, HangsUpOnlyALineThatAppearedDuringTheWork)
{
    const FrameCase& c = GetParam();
    Settings settings;
    settings.BreakRC = c.breakRC;
    FakeDialUp dialUp;
    // The first listing answers the enumeration taken before the work, the second the one taken
    // after it.
    dialUp.setListings({c.before, c.after});
    bool worked = false;

    DialUpFrame(dialUp, settings).run([&] { worked = true; });

    EXPECT_TRUE(worked);
    EXPECT_EQ(dialUp.enumerations(), c.enumerations);
    EXPECT_EQ(dialUp.hungUp(), c.hungUp);
}

INSTANTIATE_TEST_SUITE_P(Table, DialUpFrameCases,
    ::testing::Values(
        // Listed before either way; without BreakRC, nothing after.
        FrameCase{"BreakRcOff", false, lines({}), lines({"/new"}), 1, {}},
        FrameCase{"OpenBeforeNoneAdded", true, lines({"/old"}), lines({"/old"}), 2, {}},
        FrameCase{"NoneBeforeOneDialled", true, lines({}), lines({"/new"}), 2, {"/new"}},
        FrameCase{"OneBeforeTwoAfterHangsUpTheLastListed", true, lines({"/old"}), lines({"/a", "/b"}), 2, {"/b"}},
        FrameCase{"TwoAddedStillOnlyOne", true, lines({}), lines({"/a", "/b"}), 2, {"/b"}},
        // The lists are not compared: the count alone decides.
        FrameCase{"CountDecidesNotHandles", true, lines({"/old"}), lines({"/new", "/old"}), 2, {"/old"}},
        FrameCase{"OneClosedDuringTheWork", true, lines({"/a", "/b"}), lines({"/a"}), 2, {}},
        FrameCase{"FailedBeforeListingCountsNone", true, kFailed, lines({"/old"}), 2, {"/old"}},
        FrameCase{"FailedAfterListingNeverHangsUp", true, lines({}), kFailed, 2, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The test body has no handler, so it passes only if run keeps the exception from escaping, and
// the line dialled before the throw is still hung up.
TEST(DialUpFrame, HangsUpAlsoWhenTheWorkFails)
{
    ensureTestApplication<QCoreApplication>();
    Settings settings;
    settings.BreakRC = true;
    FakeDialUp dialUp;
    dialUp.setListings({lines({}), lines({"/new"})});

    DialUpFrame(dialUp, settings).run([] { throw std::runtime_error("server did not answer"); });

    EXPECT_EQ(dialUp.hungUp(), QStringList{"/new"});
}

// BreakRC is false when run starts and the work turns it on; the hang-up shows that the before
// listing is taken regardless and the flag is checked after the work.
TEST(DialUpFrame, BreakRcIsReadWhenTheWorkIsDone)
{
    Settings settings;
    FakeDialUp dialUp;
    dialUp.setListings({lines({}), lines({"/new"})});

    DialUpFrame(dialUp, settings).run([&] { settings.BreakRC = true; });

    EXPECT_EQ(dialUp.hungUp(), QStringList{"/new"});
}

// A network action as the next ones are built: its frame inside the busy
// flag that the dispatcher holds around it.
class StandInNetworkAction final : public EventActions {
public:
    StandInNetworkAction(DialUp& dialUp, const Settings& settings, const SchedulerHost& host)
        : m_dialUp(dialUp)
        , m_settings(settings)
        , m_host(host)
    {
    }
    // Only the time synchronization type is claimed, so the dispatcher sends the event to
    // synchronizeTime.
    bool hasAction(EventType type) const override { return type == EventType::TimeSynchronization; }
    void synchronizeTime(const QString&, NetworkDone done) override
    {
        DialUpFrame(m_dialUp, m_settings).run([] { });
        // Read right after the frame returns and before done is called, because done is the point
        // after which the dispatcher may clear the flag.
        busyAtHangUp = m_host.isBusy(SchedulerHost::BusyFlag::SyncingTime);
        done(true);
    }
    bool busyAtHangUp = false;

private:
    DialUp& m_dialUp;
    const Settings& m_settings;
    const SchedulerHost& m_host;
};

TEST(DialUpFrame, HangsUpBeforeTheBusyFlagIsCleared)
{
    schedtest::CallLog log;
    schedtest::FakeSchedulerHost host(log);
    host.config.BreakRC = true;
    FakeDialUp dialUp;
    dialUp.setListings({lines({}), lines({"/new"})});
    StandInNetworkAction action(dialUp, host.config, host);
    PendingEvent event;
    event.EvType = int(EventType::TimeSynchronization);

    ActionDispatcher::runAction(action, host, event);

    EXPECT_EQ(dialUp.hungUp(), QStringList{"/new"});
    EXPECT_TRUE(action.busyAtHangUp);
    // After runAction returns, the flag must be clear again, so the earlier true reading came from
    // inside the dispatcher's busy span.
    EXPECT_FALSE(host.isBusy(SchedulerHost::BusyFlag::SyncingTime));
}

// The same rule against NetworkManager: the work dials (adds active
// connections to the mock), the frame hangs up over the bus.
struct BusCase {
    const char* name;
    QStringList before;
    QStringList dialled;
    // Each dialled entry is the type of an active connection the work adds to the mock; the
    // expected list names types, not paths.
    QStringList hungUpTypes; // types of the connections deactivated
};

class DialUpFrameOnBus : public ::testing::TestWithParam<BusCase> { };

TEST_P(DialUpFrameOnBus, DeactivatesTheNewLine)
{
    ensureTestApplication<QCoreApplication>();
    const BusCase& c = GetParam();
    PrivateBus bus;
    ASSERT_TRUE(bus.isValid()) << qPrintable(bus.error());
    MockNetworkManager nm(bus);
    ASSERT_TRUE(nm.isValid()) << qPrintable(bus.error());
    QMap<QString, QString> typeOf;
    // typeOf maps each active-connection path the mock hands out to the type it was added with, so
    // deactivated paths can be compared as types.
    for (const QString& type : c.before)
        typeOf[nm.addActive(type)] = type;
    NetworkManagerDialUp dialUp(bus.newConnection());
    Settings settings;
    settings.BreakRC = true;

    DialUpFrame(dialUp, settings).run([&] {
        for (const QString& type : c.dialled)
            typeOf[nm.addActive(type)] = type;
    });

    // With a hang-up expected, the test waits for the DeactivateConnection call; with none
    // expected, a short bounded wait for one call gives a stray call time to arrive before the
    // check.
    if (!c.hungUpTypes.isEmpty())
        bus.waitForCalls(nm.service(), nm.managerPath(), QStringLiteral("DeactivateConnection"));
    else
        bus.waitForCalls(nm.service(), nm.managerPath(), QStringLiteral("DeactivateConnection"), 1, 300);
    QStringList types;
    for (const QString& path : nm.deactivated())
        types.append(typeOf.value(path, path));
    EXPECT_EQ(types, c.hungUpTypes);
}

INSTANTIATE_TEST_SUITE_P(Table, DialUpFrameOnBus,
    ::testing::Values(BusCase{"NoneBeforeOneDialled", {}, {"gsm"}, {"gsm"}},
        BusCase{"OneBeforeTwoAfter", {"pppoe"}, {"cdma", "adsl"}, {"adsl"}},
        BusCase{"OpenBeforeNoneAdded", {"gsm"}, {}, {}},
        // An Ethernet or Wi-Fi connection coming up is not a dial-up line.
        BusCase{"NewWifiIsNotDialUp", {}, {"802-11-wireless"}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
