// The real program on an X display of its own, worked with the mouse and
// the keyboard as a user works it: the clock is faked by libfaketime so that
// an event fires while the user is typing in the Properties dialog.
#include "tests/app/KalvexProcess.h"
#include "tests/common/FakeTime.h"
#include "tests/common/PrivateBus.h"
#include "tests/common/XSession.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include "tests/common/TestApplication.h"

namespace {

const QSize kScreen(1600, 1000);

QJsonObject notification(const char* name, const char* date, const char* time)
{
    return QJsonObject{{"EvName", name}, {"EvDate", date}, {"EvTime", time}, {"EvType", 0}};
}

QStringList eventNames(const QString& file)
{
    QStringList names;
    for (const QJsonValue& event : KalvexProcess::dumpEvents(file))
        names.append(event.toObject().value(QStringLiteral("EvName")).toString());
    return names;
}

class ProgramUnderX : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureTestApplication<QCoreApplication>(); }

    void SetUp() override
    {
        if (!XSession::toolsInstalled())
            GTEST_SKIP() << "Xvfb, trayer or xdotool is missing (tools/setup.sh installs them)";
        ASSERT_TRUE(QFile::exists(kFakeTimeLibrary)) << "tools/setup.sh installs faketime";
        ASSERT_TRUE(kvx.isValid());
        ASSERT_TRUE(x.start(kScreen, m_tray)) << x.error().toStdString();
    }

    // The one window whose title matches, once it shows.
    QString waitForWindow(const QString& titlePattern, int timeoutMs = 15000)
    {
        QString found;
        KalvexProcess::waitFor([&] {
            const QStringList windows = x.windows(titlePattern);
            found = windows.size() == 1 ? windows.first() : QString();
            return !found.isEmpty();
        }, timeoutMs);
        return found;
    }

    // The program's icon in the notification area.
    QString waitForTrayIcon()
    {
        QString icon;
        KalvexProcess::waitFor([&] {
            for (const QString& window : x.windows(QStringLiteral("^kalvex$"), XSession::Mapped::Any, XSession::By::ClassName)) {
                const auto place = x.geometry(window);
                if (place && x.trayArea(kScreen).contains(*place)) {
                    icon = window;
                    return true;
                }
            }
            return false;
        });
        return icon;
    }

    bool act(const QStringList& args) { return x.xdotool(args).has_value(); }

    XSession x;
    KalvexProcess kvx;
    XSession::Tray m_tray = XSession::Tray::Now;
};

// The user opens the Properties dialog from the tray, selects Bravo and
// types into its name; Alpha fires meanwhile and its line opens beside the
// dialog; the user types on and confirms with Enter. Everything typed is in
// Bravo's name, the keyboard never left the dialog, and the notification
// window did not cover it.
TEST_F(ProgramUnderX, TextTypedWhileAnEventFiresLandsInTheSelectedEvent)
{
    const QJsonArray events{notification("Alpha", "2027-03-01", "10:00:00"),
        notification("Bravo", "2027-03-02", "08:00:00"), notification("Charlie", "2027-03-01", "11:00:00")};
    ASSERT_TRUE(KalvexProcess::kvxdat({QStringLiteral("write"), kvx.eventFile()}, QJsonDocument(events).toJson()));
    QProcessEnvironment env = x.environment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    useFakeTime(env);
    // Alpha is due 20 seconds after the start.
    env.insert(QStringLiteral("FAKETIME"), QStringLiteral("@2027-03-01 09:59:40"));
    env.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    // No session bus: the icon goes to the XEmbed notification area.
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    QProcess* program = kvx.start(env);

    const QString icon = waitForTrayIcon();
    ASSERT_FALSE(icon.isEmpty()) << program->readAllStandardError().toStdString();
    ASSERT_TRUE(act({QStringLiteral("mousemove"), QStringLiteral("--window"), icon, QStringLiteral("10"),
        QStringLiteral("10"), QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
        QStringLiteral("--delay"), QStringLiteral("100"), QStringLiteral("1")}));
    const QString dialog = waitForWindow(QStringLiteral("^Properties$"));
    ASSERT_FALSE(dialog.isEmpty());
    ASSERT_TRUE(x.windows(QStringLiteral("^Notifications$")).isEmpty()) << "Alpha fired before the user typed";

    // A click in the grid's empty part gives it the keyboard; Home and Down
    // select Bravo, the second row by name; Alt+N goes to its name.
    ASSERT_TRUE(act({QStringLiteral("mousemove"), QStringLiteral("--window"), dialog, QStringLiteral("460"),
        QStringLiteral("250"), QStringLiteral("click"), QStringLiteral("1")}));
    ASSERT_TRUE(act({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("100"), QStringLiteral("Home"),
        QStringLiteral("Down"), QStringLiteral("alt+n"), QStringLiteral("End")}));
    ASSERT_TRUE(act({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("50"), QStringLiteral(" one")}));

    const QString notifications = waitForWindow(QStringLiteral("^Notifications$"), 40000);
    ASSERT_FALSE(notifications.isEmpty()) << "Alpha did not fire";
    EXPECT_EQ(x.focusedWindow(), dialog) << "the keyboard stays in the dialog";
    const auto dialogPlace = x.geometry(dialog);
    const auto notificationsPlace = x.geometry(notifications);
    ASSERT_TRUE(dialogPlace && notificationsPlace);
    EXPECT_FALSE(dialogPlace->intersects(*notificationsPlace)) << "the notification window covers the dialog";
    EXPECT_TRUE(QRect(QPoint(0, 0), kScreen).contains(*notificationsPlace));

    ASSERT_TRUE(act({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("50"), QStringLiteral(" two")}));
    ASSERT_TRUE(act({QStringLiteral("key"), QStringLiteral("Return")}));
    EXPECT_TRUE(KalvexProcess::waitFor([&] { return x.windows(QStringLiteral("^Properties$")).isEmpty(); }))
        << "Enter confirms the dialog";

    QStringList names;
    KalvexProcess::waitFor([&] { return (names = eventNames(kvx.eventFile())).contains(QStringLiteral("Bravo one two")); });
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Alpha"), QStringLiteral("Bravo one two"), QStringLiteral("Charlie")}));
    EXPECT_TRUE(KalvexProcess::stop(program));
}

// A desktop whose notification area comes after the program (a panel that
// starts later at login), or never.
class ProgramBeforeTheTray : public ProgramUnderX {
protected:
    ProgramBeforeTheTray() { m_tray = XSession::Tray::Later; }

    QProcessEnvironment programEnvironment() const
    {
        QProcessEnvironment env = x.environment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        return env;
    }
    // The window that says the program runs without a tray: titled like
    // the hidden clock, the only one of the two shown.
    QString waitForNoTrayWindow() { return waitForWindow(QStringLiteral("^Kalvex!$")); }
};

// Without a tray the program shows its window; trayer started later gets
// the icon, and the window goes.
TEST_F(ProgramBeforeTheTray, AnXEmbedTrayThatComesLaterGetsTheIcon)
{
    QProcessEnvironment env = programEnvironment();
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")); // XEmbed only
    QProcess* program = kvx.start(env);
    ASSERT_FALSE(waitForNoTrayWindow().isEmpty()) << program->readAllStandardError().toStdString();

    ASSERT_TRUE(x.startTray());
    QElapsedTimer sinceTray;
    sinceTray.start();
    // Bounded well below the minute the program once waited between looks.
    const QString icon = waitForTrayIcon();
    ASSERT_FALSE(icon.isEmpty()) << program->readAllStandardError().toStdString();
    RecordProperty("icon_after_tray_ms", int(sinceTray.elapsed()));
    EXPECT_TRUE(KalvexProcess::waitFor([&] { return x.windows(QStringLiteral("^Kalvex!$")).isEmpty(); }))
        << "the window without a tray stays";
    EXPECT_TRUE(KalvexProcess::stop(program));
}

// A StatusNotifierWatcher that appears on the session bus, and registers
// its host, gets the program's StatusNotifierItem.
TEST_F(ProgramBeforeTheTray, AStatusNotifierWatcherThatComesLaterGetsTheItem)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.isValid()) << qPrintable(bus.error());
    QProcess* program = kvx.start(bus.environment(programEnvironment()));
    ASSERT_FALSE(waitForNoTrayWindow().isEmpty()) << program->readAllStandardError().toStdString();

    const QString watcher = QStringLiteral("org.kde.StatusNotifierWatcher");
    const QString path = QStringLiteral("/StatusNotifierWatcher");
    ASSERT_TRUE(bus.startMock(watcher, path, watcher)) << qPrintable(bus.error());
    ASSERT_TRUE(bus.addMethod(watcher, path, watcher, QStringLiteral("RegisterStatusNotifierItem"), QStringLiteral("s"),
        QString(), QString())) << qPrintable(bus.error());
    for (const char* name : {"IsStatusNotifierHostRegistered"})
        ASSERT_TRUE(bus.addProperty(watcher, path, watcher, QLatin1String(name), true)) << qPrintable(bus.error());
    ASSERT_TRUE(bus.addProperty(watcher, path, watcher, QStringLiteral("ProtocolVersion"), 0));
    ASSERT_TRUE(bus.addProperty(watcher, path, watcher, QStringLiteral("RegisteredStatusNotifierItems"), QStringList()));
    ASSERT_TRUE(bus.emitSignal(watcher, path, watcher, QStringLiteral("StatusNotifierHostRegistered"), QString(), {}));

    const QList<PrivateBus::Call> registered =
        bus.waitForCalls(watcher, path, QStringLiteral("RegisterStatusNotifierItem"), 1, 15000);
    ASSERT_EQ(registered.size(), 1) << program->readAllStandardError().toStdString();
    const QString item = registered.first().args.value(0).toString();
    EXPECT_TRUE(bus.hasOwner(item)) << qPrintable(item) << " is no name on the bus";
    EXPECT_TRUE(KalvexProcess::waitFor([&] { return x.windows(QStringLiteral("^Kalvex!$")).isEmpty(); }));
    EXPECT_TRUE(KalvexProcess::stop(program));
}

} // namespace
