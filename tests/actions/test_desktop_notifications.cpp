// Desktop notifications through the session bus, against python3-dbusmock's
// notification_daemon and against servers that misbehave.
#include "actions/NotificationRouter.h"
#include "platform/DBusDesktopNotifications.h"
#include "platform/TimeSource.h"
#include "settings/Settings.h"
#include "tests/actions/RouterLines.h"
#include "tests/common/PrivateBus.h"
#include "tests/common/TestApplication.h"
#include "tests/common/WaitUntil.h"

#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusVariant>
#include <QStringList>

#include <vector>

namespace {

// The well-known name and object path of the desktop notification service; every mock in these
// tests registers under them.
const QString kName = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
// Short, so that a server that never answers costs the test little.
constexpr int kWaitMs = 400;

// The hints argument arrives as a marshalled a{sv} map, so it has to be demarshalled before any
// lookup.
QVariantMap hintsOf(const QVariant& value)
{
    QVariantMap hints;
    value.value<QDBusArgument>() >> hints;
    return hints;
}

// Each test gets a private bus of its own; desktop is built from that bus's connection, so bus
// must stay declared before desktop, since members are initialised in declaration order.
class DesktopNotificationsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureTestApplication<QCoreApplication>(); }

    void SetUp() override
    {
        ASSERT_TRUE(bus.isValid()) << qPrintable(bus.error());
        // Style 1 routes fired events to desktop notifications; the tests expect window lines only
        // where that route fails or no server is there.
        settings.NotifyStyle = 1;
    }

    bool startDaemon(const QString& caps)
    {
        // Capabilities go in as one space-separated string, as the tests pass "body actions".
        return bus.startTemplate(QStringLiteral("notification_daemon"), kName,
            QStringLiteral("{\"capabilities\": \"%1\"}").arg(caps));
    }
    // A server of its own making: GetCapabilities and Notify run `code`.
    bool startServer(const QString& capsCode, const QString& notifyCode)
    {
        const QString iface = kName;
        // The Notify signature is the eight arguments the tests check, returning one id; each code
        // string is Python the mock runs for its call.
        return bus.startMock(kName, kPath, iface)
            && bus.addMethod(kName, kPath, iface, QStringLiteral("GetCapabilities"), QString(), QStringLiteral("as"), capsCode)
            && bus.addMethod(kName, kPath, iface, QStringLiteral("Notify"), QStringLiteral("susssasa{sv}i"),
                QStringLiteral("u"), notifyCode);
    }
    // Only the Notify calls, without GetCapabilities or other calls on the same object.
    QList<PrivateBus::Call> notifyCalls() const
    {
        QList<PrivateBus::Call> notifies;
        for (const PrivateBus::Call& call : bus.calls(kName, kPath)) {
            if (call.method == QStringLiteral("Notify"))
                notifies.append(call);
        }
        return notifies;
    }

    PrivateBus bus;
    Settings settings;
    FakeTimeSource time;
    WindowLines window;
    std::vector<FiredLine> snoozed;
    DBusDesktopNotifications desktop{ bus.connection(), kWaitMs };
    // The snooze callback keeps each line the router hands back, so a test can check which event a
    // snooze action reached.
    NotificationRouter router{ settings, time, desktop, window,
        [this](const FiredLine& line) { snoozed.push_back(line); } };
};

TEST_F(DesktopNotificationsTest, NotifiesReplacesAndTakesItsOwnActions)
{
    ASSERT_TRUE(startDaemon(QStringLiteral("body actions")));
    router.addFiredLine(eventLine(1));
    auto calls = bus.waitForCalls(kName, kPath, QStringLiteral("Notify"));
    ASSERT_EQ(calls.size(), 1);
    const QVariantList args = calls[0].args;
    // Eight arguments in Notify order: application name, replaced id, icon, summary, body,
    // actions, hints, expire timeout.
    ASSERT_EQ(args.size(), 8);
    EXPECT_EQ(args[0].toString(), QStringLiteral("Kalvex!"));
    // An id of 0 asks the server for a new notification instead of replacing one.
    EXPECT_EQ(args[1].toUInt(), 0u);
    EXPECT_EQ(args[2].toString(), QStringLiteral("org.kalvex.Kalvex"));
    EXPECT_EQ(args[3].toString(), QStringLiteral("Event 1"));
    EXPECT_EQ(args[4].toString(), QStringLiteral("Event 1 - 09:00:00"));
    // Actions alternate key and label; two are sent because the daemon advertises the actions
    // capability.
    EXPECT_EQ(args[5].toStringList(), (QStringList{ QStringLiteral("snooze"), QStringLiteral("Snooze 10 min"),
                                          QStringLiteral("dismiss"), QStringLiteral("Dismiss") }));
    const QVariantMap hints = hintsOf(args[6]);
    // Urgency 1 (normal) for an event; the next test shows a startup message gets 2.
    EXPECT_EQ(hints.value(QStringLiteral("urgency")).toInt(), 1);
    EXPECT_FALSE(hints.contains(QStringLiteral("sound-file")));
    EXPECT_FALSE(hints.contains(QStringLiteral("sound-name")));
    // A timeout of -1 leaves the display time to the server.
    EXPECT_EQ(args[7].toInt(), -1);
    // Nothing reaches the window while the desktop route works.
    EXPECT_TRUE(window.lines.isEmpty());

    // The daemon gave id 1; the same event firing again replaces it.
    router.addFiredLine(eventLine(1, QStringLiteral("09:10:00")));
    calls = bus.waitForCalls(kName, kPath, QStringLiteral("Notify"), 2);
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[1].args[1].toUInt(), 1u);
    EXPECT_EQ(calls[1].args[4].toString(), QStringLiteral("Event 1 - 09:10:00"));

    // Another program's notification, then ours.
    ASSERT_TRUE(bus.emitSignal(kName, kPath, kName, QStringLiteral("ActionInvoked"), QStringLiteral("us"),
        { 77u, QStringLiteral("snooze") }));
    ASSERT_TRUE(bus.emitSignal(kName, kPath, kName, QStringLiteral("ActionInvoked"), QStringLiteral("us"),
        { 1u, QStringLiteral("snooze") }));
    ASSERT_TRUE(waitUntil([&] { return !snoozed.empty(); }));
    ASSERT_EQ(snoozed.size(), 1u);
    EXPECT_EQ(snoozed[0].reminderName(), QStringLiteral("Event 1"));
    // The snoozed line is the latest firing, so the router kept the replacement text under id 1.
    EXPECT_EQ(snoozed[0].text, QStringLiteral("Event 1 - 09:10:00"));
}

TEST_F(DesktopNotificationsTest, AServerWithoutActionsGetsNone)
{
    ASSERT_TRUE(startDaemon(QStringLiteral("body")));
    router.addFiredLine(FiredLine::of(QStringLiteral("Back up the disk"), FiredLine::Kind::StartupMessage));
    const auto calls = bus.waitForCalls(kName, kPath, QStringLiteral("Notify"));
    ASSERT_EQ(calls.size(), 1);
    // Without the actions capability the actions list is sent empty.
    EXPECT_TRUE(calls[0].args[5].toStringList().isEmpty());
    // A startup message goes out with urgency 2 (critical).
    EXPECT_EQ(hintsOf(calls[0].args[6]).value(QStringLiteral("urgency")).toInt(), 2);
}

TEST_F(DesktopNotificationsTest, ServersThatFailLeaveTheLineInTheWindow)
{
    struct Case {
        const char* label;
        QString capsCode;
        QString notifyCode;
    };
    // Four failures: each call either raises, which the mock answers as a D-Bus error, or sleeps 5
    // s, far past the 400 ms wait.
    const Case cases[] = {
        { "GetCapabilities answers an error", QStringLiteral("raise Exception('no')"), QStringLiteral("ret = 1") },
        { "Notify answers an error", QStringLiteral("ret = ['body']"), QStringLiteral("raise Exception('no')") },
        { "GetCapabilities never answers", QStringLiteral("import time; time.sleep(5); ret = ['body']"),
          QStringLiteral("ret = 1") },
        { "Notify never answers", QStringLiteral("ret = ['body']"), QStringLiteral("import time; time.sleep(5); ret = 1") },
    };
    int event = 0;
    // A fresh server per case, stopped at its end so the next startServer can take the name; a new
    // event number each time keeps earlier ids out of the calls.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(startServer(c.capsCode, c.notifyCode));
        window.lines.clear();
        router.addFiredLine(eventLine(++event));
        // Waits up to 10 × 400 = 4000 ms, long enough for the 400 ms timeout to fall back to the
        // window before the 5 s sleep ends.
        EXPECT_TRUE(waitUntil([&] { return !window.lines.isEmpty(); }, 10 * kWaitMs));
        EXPECT_EQ(window.lines, QStringList{ eventLine(event).text });
        ASSERT_TRUE(bus.stopLastMock(kName));
    }
}

TEST_F(DesktopNotificationsTest, AServerThatGoesAndComesBack)
{
    // None yet: the window.
    router.addFiredLine(eventLine(1));
    // No service owns the name yet, so the line goes straight to the window.
    ASSERT_TRUE(waitUntil([&] { return window.lines.size() == 1; }));

    ASSERT_TRUE(startDaemon(QStringLiteral("body actions")));
    router.addFiredLine(eventLine(2));
    ASSERT_EQ(bus.waitForCalls(kName, kPath, QStringLiteral("Notify")).size(), 1);

    ASSERT_TRUE(bus.stopLastMock(kName));
    // The same event after its server left: the call fails and the line lands in the window as its
    // second line.
    router.addFiredLine(eventLine(2, QStringLiteral("09:10:00")));
    ASSERT_TRUE(waitUntil([&] { return window.lines.size() == 2; }));
    EXPECT_EQ(window.lines.last(), QStringLiteral("Event 2 - 09:10:00"));

    // A new daemon: the old id means nothing to it, so it is not sent.
    ASSERT_TRUE(startDaemon(QStringLiteral("body actions")));
    router.addFiredLine(eventLine(2, QStringLiteral("09:20:00")));
    const auto calls = bus.waitForCalls(kName, kPath, QStringLiteral("Notify"));
    ASSERT_EQ(calls.size(), 1);
    // The replaced id is 0 even though event 2 last got id 1 from the stopped daemon.
    EXPECT_EQ(calls[0].args[1].toUInt(), 0u);
    // The window stays at two lines, so this firing went to the desktop.
    EXPECT_EQ(window.lines.size(), 2);
}

} // namespace
