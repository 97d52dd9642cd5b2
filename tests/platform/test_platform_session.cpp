/*
 * Drives LogindSessionControl against two private buses, one standing in for the system bus with
 * logind and one for the session bus with desktop session managers. Each test starts mock
 * services, builds a control from a connection to each bus plus a session id, sends requests, and
 * compares what each mock recorded. describe turns those records into text such as "Logout(1)". A
 * parameter table covers which manager gets a logoff, and further tests cover refusals, answers
 * that never come, and buses that cannot be reached, where requests must return at once.
 */
#include "platform/LogindSessionControl.h"
#include "tests/common/PrivateBus.h"
#include "tests/common/TestApplication.h"

#include <QDir>
#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

using Request = SessionControl::Request;

const QString kLogind = QStringLiteral("org.freedesktop.login1");
const QString kLogindPath = QStringLiteral("/org/freedesktop/login1");

// The desktop session managers as they answer on the session bus.
struct Manager {
    const char* key;
    const char* service;
    const char* path;
    const char* interface;
    const char* method;
    // D-Bus signature of the method's input, empty for a method that takes nothing.
    const char* inSig;
};
// The order here is the order of preference for logoff.
const Manager kManagers[] = {
    {"gnome", "org.gnome.SessionManager", "/org/gnome/SessionManager", "org.gnome.SessionManager", "Logout", "u"},
    {"kde", "org.kde.Shutdown", "/Shutdown", "org.kde.Shutdown", "logout", ""},
    {"xfce", "org.xfce.SessionManager", "/org/xfce/SessionManager", "org.xfce.Session.Manager", "Logout", "bb"},
};

// Gives text such as "PowerOff(false) Reboot(false)": each argument goes through
// QVariant::toString, arguments are joined with commas, and calls are joined with spaces in the
// order recorded.
QString describe(const QList<PrivateBus::Call>& calls)
{
    QStringList out;
    for (const PrivateBus::Call& call : calls) {
        QStringList args;
        for (const QVariant& arg : call.args)
            args.append(arg.toString());
        out.append(call.method + QLatin1Char('(') + args.join(QLatin1Char(',')) + QLatin1Char(')'));
    }
    return out.join(QLatin1Char(' '));
}

class SessionControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureTestApplication<QCoreApplication>();
        ASSERT_TRUE(system.isValid()) << qPrintable(system.error());
        ASSERT_TRUE(session.isValid()) << qPrintable(session.error());
    }

    // logind comes from a ready-made template rather than from single methods.
    void startLogind() { ASSERT_TRUE(system.startTemplate(QStringLiteral("logind"), kLogind)) << qPrintable(system.error()); }

    // Registers the service and its one method with no output and no body, so a call is only
    // recorded.
    void startManager(const Manager& m)
    {
        const QString service = QString::fromLatin1(m.service);
        ASSERT_TRUE(session.startMock(service, QString::fromLatin1(m.path), QString::fromLatin1(m.interface)))
            << qPrintable(session.error());
        ASSERT_TRUE(session.addMethod(service, QString::fromLatin1(m.path), QString::fromLatin1(m.interface),
            QString::fromLatin1(m.method), QString::fromLatin1(m.inSig), QString(), QString()))
            << qPrintable(session.error());
    }

    QString managerCalls(const Manager& m) const
    {
        return describe(session.calls(QString::fromLatin1(m.service), QString::fromLatin1(m.path)));
    }

    PrivateBus system;
    PrivateBus session;
};

TEST_F(SessionControlTest, PowerOffAndRebootAskLogindWithoutInteraction)
{
    startLogind();
    // "c7" is the session id that a logoff falling back to logind must pass to TerminateSession.
    LogindSessionControl control(system.newConnection(), session.newConnection(), QStringLiteral("c7"));

    control.request(Request::PowerOff);
    control.request(Request::Reboot);

    // The wait ends once Reboot, the later request, has been seen. The comparison then expects
    // both calls in the order asked, each with false for no interaction.
    system.waitForCalls(kLogind, kLogindPath, QStringLiteral("Reboot"));
    EXPECT_EQ(describe(system.calls(kLogind, kLogindPath)), QStringLiteral("PowerOff(false) Reboot(false)"));
}

// Logoff goes to the first session manager that runs, in the order GNOME,
// KDE, Xfce, and to nobody else; with none, to the first that the bus can
// start on demand (Plasma starts org.kde.Shutdown only then); with neither,
// logind ends the session.
struct LogoffCase {
    const char* name;
    QStringList running;
    const char* expectedManager; // key, or "" for logind
    // Written in describe's format, method(args).
    const char* expectedCall;
    QStringList activatable = {};
};

class LogoffCases : public SessionControlTest, public ::testing::WithParamInterface<LogoffCase> { };

TEST_P(LogoffCases, GoesToTheFirstRunningSessionManager)
{
    const LogoffCase& c = GetParam();
    startLogind();
    for (const Manager& m : kManagers) {
        // Running managers are started now, while activatable ones are only registered for the bus
        // to start when first called.
        if (c.running.contains(QString::fromLatin1(m.key)))
            startManager(m);
        if (c.activatable.contains(QString::fromLatin1(m.key))) {
            ASSERT_TRUE(session.addActivatableMock(QString::fromLatin1(m.service), QString::fromLatin1(m.path),
                QString::fromLatin1(m.interface), {{QString::fromLatin1(m.method), QString::fromLatin1(m.inSig)}}))
                << qPrintable(session.error());
        }
    }
    LogindSessionControl control(system.newConnection(), session.newConnection(), QStringLiteral("c7"));

    control.request(Request::Logoff);

    const QString expected = QString::fromLatin1(c.expectedCall);
    // Only the part before the parenthesis is waited for, so "Logout(false,true)" waits for
    // "Logout".
    const QString method = expected.section(QLatin1Char('('), 0, 0);
    for (const Manager& m : kManagers) {
        if (QString::fromLatin1(m.key) == QString::fromLatin1(c.expectedManager))
            session.waitForCalls(QString::fromLatin1(m.service), QString::fromLatin1(m.path), method);
    }
    // An empty manager key means logind must end the session.
    if (!*c.expectedManager)
        system.waitForCalls(kLogind, kLogindPath, method);
    for (const Manager& m : kManagers) {
        // A manager that is only activatable exists only once it has been called, so it is checked
        // only when it is the expected one.
        const bool startedOnDemand = QString::fromLatin1(m.key) == QString::fromLatin1(c.expectedManager);
        if (!c.running.contains(QString::fromLatin1(m.key)) && !startedOnDemand)
            continue;
        // Each manager that is present must have received exactly the expected call if it was
        // chosen, and nothing otherwise.
        EXPECT_EQ(managerCalls(m), QString::fromLatin1(m.key) == QString::fromLatin1(c.expectedManager) ? expected : QString())
            << m.key;
    }
    // logind must receive nothing when a manager took the logoff.
    EXPECT_EQ(describe(system.calls(kLogind, kLogindPath)), *c.expectedManager ? QString() : expected);
}

// The last row shows that a running Xfce wins over a KDE that could only be started on demand,
// even though KDE comes earlier in the order.
INSTANTIATE_TEST_SUITE_P(Table, LogoffCases,
    ::testing::Values(LogoffCase{"AllRunningGnomeFirst", {"gnome", "kde", "xfce"}, "gnome", "Logout(1)"},
        LogoffCase{"KdeBeforeXfce", {"kde", "xfce"}, "kde", "logout()"},
        LogoffCase{"XfceWithoutDialog", {"xfce"}, "xfce", "Logout(false,true)"},
        LogoffCase{"NoneRunningLogindEndsTheSession", {}, "", "TerminateSession(c7)"},
        LogoffCase{"KdeStartedOnDemand", {}, "kde", "logout()", {"kde"}},
        LogoffCase{"RunningXfceBeforeKdeOnDemand", {"xfce"}, "xfce", "Logout(false,true)", {"kde"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SessionControlTest, LogoffWithoutASessionBusEndsTheSessionThroughLogind)
{
    startLogind();
    // A socket path that does not exist, so this session connection is unusable and the logoff
    // must fall back to TerminateSession.
    const QDBusConnection nowhere = QDBusConnection::connectToBus(
        QStringLiteral("unix:path=%1/no-such-socket").arg(QDir::tempPath()), QStringLiteral("kvx-no-session"));
    LogindSessionControl control(system.newConnection(), nowhere, QStringLiteral("c7"));

    control.request(Request::Logoff);

    EXPECT_EQ(describe(system.waitForCalls(kLogind, kLogindPath, QStringLiteral("TerminateSession"))),
        QStringLiteral("TerminateSession(c7)"));
}

TEST_F(SessionControlTest, ARefusalOrNoAnswerHoldsNothingUp)
{
    // A logind that refuses power-off and never answers a reboot.
    ASSERT_TRUE(system.startMock(kLogind, kLogindPath, QStringLiteral("org.freedesktop.login1.Manager")));
    const QString manager = QStringLiteral("org.freedesktop.login1.Manager");
    ASSERT_TRUE(system.addMethod(kLogind, kLogindPath, manager, QStringLiteral("PowerOff"), QStringLiteral("b"), QString(),
        QStringLiteral("raise dbus.exceptions.DBusException('inhibited', name='org.freedesktop.login1.OperationInProgress')")));
    ASSERT_TRUE(system.addMethod(
        kLogind, kLogindPath, manager, QStringLiteral("Reboot"), QStringLiteral("b"), QString(), QStringLiteral("time.sleep(30)")));
    LogindSessionControl control(system.newConnection(), session.newConnection(), QStringLiteral("c7"));

    QElapsedTimer timer;
    timer.start();
    control.request(Request::PowerOff);
    // request must return within a second, so it cannot be waiting for the reply.
    EXPECT_LT(timer.elapsed(), 1000);
    // The refusal arrives and is swallowed.
    EXPECT_EQ(system.waitForCalls(kLogind, kLogindPath, QStringLiteral("PowerOff")).size(), 1);
    // Lets the error reply arrive and be handled inside the event loop.
    QCoreApplication::processEvents();

    // The mock is stuck in Reboot from here on: nothing may wait for it.
    timer.restart();
    control.request(Request::Reboot);
    QCoreApplication::processEvents();
    EXPECT_LT(timer.elapsed(), 1000);
}

TEST_F(SessionControlTest, NoSystemBusAtAll)
{
    const QDBusConnection nowhere = QDBusConnection::connectToBus(
        QStringLiteral("unix:path=%1/no-such-socket").arg(QDir::tempPath()), QStringLiteral("kvx-no-system"));
    // The same dead connection serves both buses, with an empty session id.
    LogindSessionControl control(nowhere, nowhere, QString());
    for (Request r : {Request::PowerOff, Request::Reboot, Request::Logoff})
        control.request(r); // nothing to ask; nothing may break
    QCoreApplication::processEvents();
    // Getting here without a crash or a hang is the whole pass condition.
    SUCCEED();
}

} // namespace
