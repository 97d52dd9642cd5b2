// Where lines go for each NotifyStyle, and how the desktop's notifications
// are used: with the server faked, so each answer comes when the test says.
#include "actions/NotificationRouter.h"
#include "platform/FakeDesktopNotifications.h"
#include "platform/TimeSource.h"
#include "settings/Settings.h"
#include "tests/actions/RouterLines.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <vector>

namespace {

const QStringList kWithActions{ QStringLiteral("body"), QStringLiteral("actions") };

class RouterTest : public ::testing::Test {
protected:
    void style(int value) { settings.NotifyStyle = value; }
    // The first line asks for the capabilities; this answers them.
    void serverAnswers(const QStringList& caps = kWithActions)
    {
        ASSERT_EQ(desktop.capabilityCalls.size(), 1);
        desktop.answerCapabilities(caps);
    }

    Settings settings;
    FakeTimeSource time;
    FakeDesktopNotifications desktop;
    WindowLines window;
    std::vector<FiredLine> snoozed;
    NotificationRouter router{ settings, time, desktop, window,
        [this](const FiredLine& line) { snoozed.push_back(line); } };
};

TEST_F(RouterTest, EachStyleWithAndWithoutAServer)
{
    struct Case {
        const char* label;
        int style;
        bool serverThere;
        bool inWindow;
        bool onDesktop;
    };
    const Case cases[] = {
        { "window, server", 0, true, true, false },
        { "desktop, server", 1, true, false, true },
        { "both, server", 2, true, true, true },
        { "unknown value: the window", 7, true, true, false },
        { "window, no server", 0, false, true, false },
        { "desktop, no server: the window instead", 1, false, true, false },
        { "both, no server: the window once", 2, false, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        FakeDesktopNotifications server;
        WindowLines lines;
        Settings s;
        s.NotifyStyle = c.style;
        NotificationRouter route(s, time, server, lines, {});
        route.addFiredLine(eventLine(1));
        bool shown = false;
        if (!server.capabilityCalls.isEmpty()) {
            server.answerCapabilities(c.serverThere ? std::optional(kWithActions) : std::nullopt);
            if (!server.notifyCalls.isEmpty()) {
                const auto request = server.answerNotify(c.serverThere ? std::optional(quint32(11)) : std::nullopt);
                shown = c.serverThere;
                EXPECT_EQ(request.summary, QStringLiteral("Event 1"));
                EXPECT_EQ(request.body, QStringLiteral("Event 1 - 09:00:00"));
            }
        }
        EXPECT_EQ(shown, c.onDesktop);
        EXPECT_EQ(lines.lines, c.inWindow ? QStringList{ QStringLiteral("Event 1 - 09:00:00") } : QStringList());
    }
}

TEST_F(RouterTest, AnErrorOrNoAnswerFromNotifyPutsTheLineInTheWindowAndAsksAgainNextTime)
{
    style(1);
    router.addFiredLine(eventLine(1));
    serverAnswers();
    desktop.answerNotify(std::nullopt);
    EXPECT_EQ(window.lines, QStringList{ QStringLiteral("Event 1 - 09:00:00") });

    // The server that comes back is asked afresh and gets the next line.
    router.addFiredLine(eventLine(2));
    serverAnswers();
    const auto request = desktop.answerNotify(5);
    EXPECT_EQ(request.body, QStringLiteral("Event 2 - 09:00:00"));
    EXPECT_EQ(window.lines.size(), 1);
}

TEST_F(RouterTest, ActionsOnlyWhenTheServerListsThemStartupMessagesCritical)
{
    for (const bool listed : { false, true }) {
        SCOPED_TRACE(listed ? "actions listed" : "no actions");
        FakeDesktopNotifications server;
        Settings s;
        s.NotifyStyle = 1;
        NotificationRouter route(s, time, server, window, {});
        route.addFiredLine(eventLine(1));
        route.addFiredLine(FiredLine::of(QStringLiteral("Back up the disk"), FiredLine::Kind::StartupMessage));
        server.answerCapabilities(listed ? kWithActions : QStringList{ QStringLiteral("body") });
        ASSERT_EQ(server.notifyCalls.size(), 2);
        const auto event = server.answerNotify(1);
        const auto startup = server.answerNotify(2);
        EXPECT_EQ(event.withActions, listed);
        EXPECT_FALSE(event.critical);
        EXPECT_TRUE(startup.critical);
        EXPECT_EQ(startup.summary, QStringLiteral("Back up the disk"));
    }
}

TEST_F(RouterTest, TheSameEventReplacesItsNotificationUntilTheUserClosesIt)
{
    style(1);
    router.addFiredLine(eventLine(1, QStringLiteral("09:00:00")));
    serverAnswers();
    EXPECT_EQ(desktop.answerNotify(40).replacesId, 0u);

    router.addFiredLine(eventLine(2));
    EXPECT_EQ(desktop.answerNotify(41).replacesId, 0u);

    router.addFiredLine(eventLine(1, QStringLiteral("09:10:00")));
    // Fired again before the server answered: waits for that answer.
    router.addFiredLine(eventLine(1, QStringLiteral("09:20:00")));
    ASSERT_EQ(desktop.notifyCalls.size(), 1);
    EXPECT_EQ(desktop.answerNotify(40).replacesId, 40u);
    ASSERT_EQ(desktop.notifyCalls.size(), 1);
    const auto third = desktop.answerNotify(40);
    EXPECT_EQ(third.replacesId, 40u);
    EXPECT_EQ(third.body, QStringLiteral("Event 1 - 09:20:00"));

    desktop.closeByServer(40);
    router.addFiredLine(eventLine(1, QStringLiteral("09:30:00")));
    EXPECT_EQ(desktop.answerNotify(42).replacesId, 0u);

    // Another server: its ids mean nothing.
    desktop.changeServer();
    router.addFiredLine(eventLine(2));
    serverAnswers();
    EXPECT_EQ(desktop.answerNotify(1).replacesId, 0u);
}

TEST_F(RouterTest, ActionsAreTakenForOurOwnNotificationsOnly)
{
    style(1);
    router.addFiredLine(eventLine(1));
    serverAnswers();
    desktop.answerNotify(40);

    desktop.invoke(99, QStringLiteral("snooze")); // never sent by us
    desktop.invoke(40, QStringLiteral("default")); // no such action of ours
    EXPECT_TRUE(snoozed.empty());
    EXPECT_TRUE(desktop.closed.isEmpty());

    desktop.invoke(40, QStringLiteral("snooze"));
    ASSERT_EQ(snoozed.size(), 1u);
    EXPECT_EQ(snoozed[0].reminderName(), QStringLiteral("Event 1"));
    EXPECT_EQ(desktop.closed, QList<quint32>{ 40 });
    // Taken once: the notification is gone.
    desktop.invoke(40, QStringLiteral("snooze"));
    EXPECT_EQ(snoozed.size(), 1u);

    router.addFiredLine(eventLine(2));
    desktop.answerNotify(41);
    desktop.invoke(41, QStringLiteral("dismiss"));
    EXPECT_EQ(snoozed.size(), 1u);
    EXPECT_EQ(desktop.closed, (QList<quint32>{ 40, 41 }));
}

// The server shows a replacement under the old id as soon as it takes it:
// an action that comes before its answer is the new line's.
TEST_F(RouterTest, AnActionBeforeTheAnswerToAReplacementTakesTheNewLine)
{
    style(1);
    router.addFiredLine(eventLine(1));
    serverAnswers();
    desktop.answerNotify(40);
    router.addFiredLine(eventLine(1, QStringLiteral("09:10:00")));
    ASSERT_EQ(desktop.notifyCalls.size(), 1);
    desktop.invoke(40, QStringLiteral("snooze"));
    ASSERT_EQ(snoozed.size(), 1u);
    EXPECT_EQ(snoozed[0].text, QStringLiteral("Event 1 - 09:10:00"));
}

TEST_F(RouterTest, AFloodGetsAFewNotificationsAndOneThatCountsTheRest)
{
    style(1);
    constexpr int kEvents = 1000;
    router.addFiredLine(eventLine(0));
    serverAnswers();
    // The server answers every call at once.
    int calls = 0;
    QString lastCount;
    const auto answerAll = [&] {
        while (!desktop.notifyCalls.isEmpty()) {
            ++calls;
            const auto request = desktop.answerNotify(quint32(1000 + calls));
            if (request.body.startsWith(QStringLiteral("and ")))
                lastCount = request.body;
        }
    };
    answerAll();
    for (int event = 1; event < kEvents; ++event) {
        router.addFiredLine(eventLine(event));
        if (event % 100 == 0)
            answerAll();
        time.advanceMs(1); // all within one second
    }
    answerAll();
    const int beyond = kEvents - NotificationRouter::kBurstLimit;
    EXPECT_EQ(lastCount, QStringLiteral("and %1 more").arg(beyond));
    // One per event of the burst, and the count updated only as the server
    // answers: a few dozen calls, not a thousand.
    EXPECT_LT(calls, 50);
    // Nothing lost: the lines beyond are in the window.
    ASSERT_EQ(window.lines.size(), beyond);
    EXPECT_EQ(window.lines.last(), QStringLiteral("Event 999 - 09:00:00"));

    // After the burst, lines go out one by one again.
    time.advanceMs(NotificationRouter::kBurstMs);
    router.addFiredLine(eventLine(5000));
    ASSERT_EQ(desktop.notifyCalls.size(), 1);
    EXPECT_EQ(desktop.answerNotify(7).body, QStringLiteral("Event 5000 - 09:00:00"));
}

} // namespace
