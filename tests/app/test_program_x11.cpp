// The real program on an X display of its own, worked with the mouse and
// the keyboard as a user works it: the clock is faked by libfaketime so that
// an event fires while the user is typing in the Properties dialog.
#include "tests/app/KalvexProcess.h"
#include "tests/common/FakeTime.h"
#include "tests/common/PrivateBus.h"
#include "settings/Settings.h"
#include "tests/common/XSession.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTime>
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
        if (m_wm && !XSession::toolsInstalled(XSession::Manager::Openbox))
            GTEST_SKIP() << "openbox, tint2 or xprop is missing (tools/setup.sh installs them)";
        ASSERT_TRUE(x.start(m_screen, m_tray)) << x.error().toStdString();
        if (m_wm) {
            ASSERT_TRUE(x.startWindowManager()) << "openbox or tint2 did not start";
        }
    }

    // The program on this display, its clock faked from fakeStart on, its
    // icon in the XEmbed notification area (no session bus).
    QProcessEnvironment programEnvironment(const char* fakeStart) const
    {
        QProcessEnvironment env = x.environment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        useFakeTime(env);
        env.insert(QStringLiteral("FAKETIME"), QLatin1Char('@') + QLatin1String(fakeStart));
        env.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        return env;
    }

    // The program's mapped windows, by class.
    QStringList programWindows() const
    {
        return x.windows(QStringLiteral("^kalvex$"), XSession::Mapped::Only, XSession::By::ClassName);
    }

    // The program's pop-up menu on the screen, if one is (the tray icon
    // bypasses the window manager too).
    QString shownMenu(const QString& icon) const
    {
        for (const QString& window : programWindows()) {
            if (window != icon && x.isPopup(window))
                return window;
        }
        return {};
    }

    // Opens the tray menu with the right button and chooses an item by the
    // key of its underlined letter, once the menu shows. A menu is told by
    // its bypassing the window manager: Qt shows it again in the same X
    // window, so it is no new window, and one just chosen from may still be
    // going.
    bool chooseFromTrayMenu(const QString& icon, const QString& key)
    {
        if (!KalvexProcess::waitFor([&] { return shownMenu(icon).isEmpty(); }))
            return false;
        // A window the window manager activates just then can close a menu
        // as it opens; a user clicks again, and so does the test.
        for (int click = 0; click < 3; ++click) {
            if (!act({QStringLiteral("mousemove"), QStringLiteral("--window"), icon, QStringLiteral("10"),
                    QStringLiteral("10"), QStringLiteral("click"), QStringLiteral("3")}))
                return false;
            if (KalvexProcess::waitFor([&] { return !shownMenu(icon).isEmpty(); }, 4000))
                return act({QStringLiteral("key"), key});
        }
        return false;
    }

    // Types Alpha's neighbour Bravo a new name in the Properties dialog
    // while Alpha fires, and checks that the keyboard never left the dialog,
    // that the notification window's frame stays clear of the dialog's, and
    // that every letter landed in Bravo's name.
    void typeWhileAnEventFires();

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
                if (place && x.trayArea(m_screen).contains(*place)) {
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
    QSize m_screen = kScreen;
    bool m_wm = false;
};

void ProgramUnderX::typeWhileAnEventFires()
{
    const QJsonArray events{notification("Alpha", "2027-03-01", "10:00:00"),
        notification("Bravo", "2027-03-02", "08:00:00"), notification("Charlie", "2027-03-01", "11:00:00")};
    ASSERT_TRUE(KalvexProcess::kvxdat({QStringLiteral("write"), kvx.eventFile()}, QJsonDocument(events).toJson()));
    // Alpha is due 20 seconds after the start.
    QProcess* program = kvx.start(programEnvironment("2027-03-01 09:59:40"));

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
    if (m_wm) {
        ASSERT_EQ(x.activeWindow(), dialog) << "the window manager made the dialog active";
    }

    const QString notifications = waitForWindow(QStringLiteral("^Notifications$"), 40000);
    ASSERT_FALSE(notifications.isEmpty()) << "Alpha did not fire";
    EXPECT_EQ(x.focusedWindow(), dialog) << "the keyboard stays in the dialog";
    if (m_wm) {
        EXPECT_EQ(x.activeWindow(), dialog) << "the window manager activated the notification window";
    }
    const auto dialogFrame = x.frameGeometry(dialog);
    const auto notificationsFrame = x.frameGeometry(notifications);
    ASSERT_TRUE(dialogFrame && notificationsFrame);
    // Where the screen has no room beside the dialog, the window leaves at
    // least the dialog's row of buttons uncovered.
    const QRect work = x.workArea();
    const QSize need = notificationsFrame->size() + QSize(8, 8);
    const bool roomBeside = work.right() - dialogFrame->right() >= need.width()
                            || dialogFrame->left() - work.left() >= need.width()
                            || work.bottom() - dialogFrame->bottom() >= need.height()
                            || dialogFrame->top() - work.top() >= need.height();
    const QRect buttonsRow(dialogFrame->left(), dialogFrame->bottom() - 45, dialogFrame->width(), 46);
    EXPECT_FALSE((roomBeside ? *dialogFrame : buttonsRow).intersects(*notificationsFrame))
        << "the notification window covers the dialog: " << notificationsFrame->x() << "," << notificationsFrame->y()
        << " " << notificationsFrame->width() << "x" << notificationsFrame->height() << ", the dialog "
        << dialogFrame->x() << "," << dialogFrame->y() << " " << dialogFrame->width() << "x" << dialogFrame->height();
    EXPECT_TRUE(QRect(QPoint(0, 0), m_screen).contains(*notificationsFrame));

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

// The user opens the Properties dialog from the tray, selects Bravo and
// types into its name; Alpha fires meanwhile and its line opens beside the
// dialog; the user types on and confirms with Enter. Everything typed is in
// Bravo's name, the keyboard never left the dialog, and the notification
// window did not cover it.
TEST_F(ProgramUnderX, TextTypedWhileAnEventFiresLandsInTheSelectedEvent)
{
    typeWhileAnEventFires();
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

// The same under a window manager (openbox) with a task bar (tint2), as
// users have it: windows get frames and the focus when they map, can be
// minimised and closed with Alt+F4, and show in the task bar unless they
// ask not to.
class ProgramUnderWindowManager : public ProgramUnderX {
protected:
    ProgramUnderWindowManager() { m_wm = true; }

    // Clock, sticker and calendar shown, each at the place given.
    void showTheDesktopWindows(QPoint clock = {40, 300}, QPoint sticker = {40, 400}, QPoint calendar = {400, 300})
    {
        ASSERT_TRUE(kvx.writeSettings(
            [&](Settings& s) {
                s.ClockVisible = true;
                s.ClockLeft = clock.x();
                s.ClockTop = clock.y();
                s.ShowSticker = true;
                s.StickerText = QStringLiteral("Buy milk");
                s.StickerLeft = sticker.x();
                s.StickerTop = sticker.y();
                s.CalVis = true;
                s.CalWL = calendar.x();
                s.CalWT = calendar.y();
            },
            KalvexProcess::Clock | KalvexProcess::Sticker | KalvexProcess::Calendar));
    }

    static QString clockTitle() { return QStringLiteral("^Kalvex!$"); }
    static QStringList desktopWindowTitles()
    {
        return {clockTitle(), QStringLiteral("^Kalvex! sticker$"), QStringLiteral("^Calendar$")};
    }

    bool minimised(const QString& window) const
    {
        return x.atoms(window, QStringLiteral("_NET_WM_STATE")).contains(QStringLiteral("_NET_WM_STATE_HIDDEN"));
    }
};

class EventFiresUnderWindowManager : public ProgramUnderWindowManager, public ::testing::WithParamInterface<QSize> {
protected:
    EventFiresUnderWindowManager() { m_screen = GetParam(); }
};

TEST_P(EventFiresUnderWindowManager, TextTypedWhileAnEventFiresLandsInTheSelectedEvent)
{
    typeWhileAnEventFires();
}

INSTANTIATE_TEST_SUITE_P(Screens, EventFiresUnderWindowManager, ::testing::Values(QSize(1024, 768), QSize(1280, 1024)),
    [](const ::testing::TestParamInfo<QSize>& info) {
        return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height());
    });

// A user typing in another program does not lose the keyboard to the
// notification window either.
TEST_F(ProgramUnderWindowManager, AnEventLeavesTheKeyboardInAnotherProgram)
{
    const QJsonArray events{notification("Alpha", "2027-03-01", "10:00:00")};
    ASSERT_TRUE(KalvexProcess::kvxdat({QStringLiteral("write"), kvx.eventFile()}, QJsonDocument(events).toJson()));
    QProcess* program = kvx.start(programEnvironment("2027-03-01 09:59:50"));
    ASSERT_FALSE(waitForTrayIcon().isEmpty()) << program->readAllStandardError().toStdString();

    QProcess other;
    other.setProcessEnvironment(x.environment());
    other.start(QStringLiteral("xmessage"), {QStringLiteral("-name"), QStringLiteral("other"), QStringLiteral("typing here")});
    QString otherWindow;
    ASSERT_TRUE(KalvexProcess::waitFor([&] {
        const QStringList found = x.windows(QStringLiteral("^other$"), XSession::Mapped::Only, XSession::By::ClassName);
        otherWindow = found.value(0);
        return !otherWindow.isEmpty() && x.activeWindow() == otherWindow;
    })) << "the other program did not get the keyboard";
    ASSERT_TRUE(x.windows(QStringLiteral("^Notifications$")).isEmpty()) << "Alpha fired too early";

    ASSERT_FALSE(waitForWindow(QStringLiteral("^Notifications$"), 40000).isEmpty()) << "Alpha did not fire";
    EXPECT_EQ(x.activeWindow(), otherWindow);
    EXPECT_EQ(x.focusedWindow(), otherWindow);
    other.kill();
    other.waitForFinished();
    EXPECT_TRUE(KalvexProcess::stop(program));
}

// While the Properties dialog, the wizard or the About box is open, the tray
// menu still opens and its clock item works.
TEST_F(ProgramUnderWindowManager, TheTrayMenuWorksWhileEachEditorIsOpen)
{
    showTheDesktopWindows();
    QProcess* program = kvx.start(programEnvironment("2027-03-01 09:00:00"));
    const QString icon = waitForTrayIcon();
    ASSERT_FALSE(icon.isEmpty()) << program->readAllStandardError().toStdString();
    ASSERT_FALSE(waitForWindow(clockTitle()).isEmpty());

    const struct {
        const char* key;
        const char* title;
        QStringList closeKeys; // from the dialog's first focus
    } editors[] = {
        {"p", "^Properties$", {QStringLiteral("alt+F4")}},
        {"w", "^Events Wizard$", {QStringLiteral("Tab"), QStringLiteral("space")}}, // from Next to Cancel
        {"a", "^About$", {QStringLiteral("Escape")}},
    };
    for (const auto& editor : editors) {
        SCOPED_TRACE(editor.title);
        ASSERT_TRUE(chooseFromTrayMenu(icon, QLatin1String(editor.key)));
        const QString dialog = waitForWindow(QLatin1String(editor.title));
        ASSERT_FALSE(dialog.isEmpty());

        ASSERT_TRUE(chooseFromTrayMenu(icon, QStringLiteral("c")));
        EXPECT_TRUE(KalvexProcess::waitFor([&] { return x.windows(clockTitle()).isEmpty(); })) << "Hide clock did nothing";
        ASSERT_TRUE(chooseFromTrayMenu(icon, QStringLiteral("c")));
        EXPECT_FALSE(waitForWindow(clockTitle()).isEmpty()) << "Show clock did nothing";

        ASSERT_TRUE(act({QStringLiteral("windowactivate"), QStringLiteral("--sync"), dialog}));
        ASSERT_TRUE(act(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("100")} + editor.closeKeys));
        ASSERT_TRUE(KalvexProcess::waitFor([&] { return x.windows(QLatin1String(editor.title)).isEmpty(); }));
    }
    EXPECT_TRUE(KalvexProcess::stop(program));
}

// Minimising the Properties dialog minimises it alone, and a double click
// on the tray icon brings it back; a minimised calendar comes back from the
// tray's Show item.
TEST_F(ProgramUnderWindowManager, MinimisedWindowsLeaveTheOthersAndComeBackFromTheTray)
{
    showTheDesktopWindows();
    QProcess* program = kvx.start(programEnvironment("2027-03-01 09:00:00"));
    const QString icon = waitForTrayIcon();
    ASSERT_FALSE(icon.isEmpty()) << program->readAllStandardError().toStdString();
    QStringList desktopWindows;
    for (const QString& title : desktopWindowTitles()) {
        desktopWindows.append(waitForWindow(title));
        ASSERT_FALSE(desktopWindows.last().isEmpty()) << qPrintable(title);
    }
    const auto doubleClickIcon = [&] {
        return act({QStringLiteral("mousemove"), QStringLiteral("--window"), icon, QStringLiteral("10"),
            QStringLiteral("10"), QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
            QStringLiteral("--delay"), QStringLiteral("100"), QStringLiteral("1")});
    };
    ASSERT_TRUE(doubleClickIcon());
    const QString dialog = waitForWindow(QStringLiteral("^Properties$"));
    ASSERT_FALSE(dialog.isEmpty());

    ASSERT_TRUE(act({QStringLiteral("windowminimize"), QStringLiteral("--sync"), dialog}));
    ASSERT_TRUE(KalvexProcess::waitFor([&] { return minimised(dialog); }));
    for (int i = 0; i < desktopWindows.size(); ++i) {
        EXPECT_FALSE(minimised(desktopWindows[i])) << qPrintable(desktopWindowTitles()[i]);
        EXPECT_EQ(x.windows(desktopWindowTitles()[i]), QStringList{desktopWindows[i]}) << "not on screen";
    }
    ASSERT_TRUE(doubleClickIcon());
    EXPECT_TRUE(KalvexProcess::waitFor([&] { return !minimised(dialog) && !x.windows(QStringLiteral("^Properties$")).isEmpty(); }))
        << "the tray did not bring the dialog back";
    ASSERT_TRUE(act({QStringLiteral("windowactivate"), QStringLiteral("--sync"), dialog}));
    ASSERT_TRUE(act({QStringLiteral("key"), QStringLiteral("alt+F4")}));
    ASSERT_TRUE(KalvexProcess::waitFor([&] { return x.windows(QStringLiteral("^Properties$")).isEmpty(); }));

    const QString calendar = desktopWindows[2];
    ASSERT_TRUE(act({QStringLiteral("windowminimize"), QStringLiteral("--sync"), calendar}));
    ASSERT_TRUE(KalvexProcess::waitFor([&] { return minimised(calendar); }));
    ASSERT_TRUE(chooseFromTrayMenu(icon, QStringLiteral("d"))); // "Show calendar" while minimised
    EXPECT_TRUE(KalvexProcess::waitFor([&] { return !minimised(calendar) && !x.windows(QStringLiteral("^Calendar$")).isEmpty(); }))
        << "the tray did not bring the calendar back";
    EXPECT_TRUE(KalvexProcess::stop(program));
}

// The clock, sticker and calendar stay off the task bar and the pager, and
// every window carries the program's icon; the dialogs keep their task bar
// button, so that a minimised one can be found.
TEST_F(ProgramUnderWindowManager, DesktopWindowsStayOffTheTaskBarWithTheProgramsIcon)
{
    showTheDesktopWindows();
    QProcess* program = kvx.start(programEnvironment("2027-03-01 09:00:00"));
    const QString icon = waitForTrayIcon();
    ASSERT_FALSE(icon.isEmpty()) << program->readAllStandardError().toStdString();
    const QStringList managed = [&] {
        QStringList windows;
        for (const QString& title : desktopWindowTitles())
            windows.append(waitForWindow(title));
        return windows;
    }();
    ASSERT_TRUE(chooseFromTrayMenu(icon, QStringLiteral("p")));
    const QString dialog = waitForWindow(QStringLiteral("^Properties$"));
    ASSERT_FALSE(dialog.isEmpty());

    const QStringList clients = x.clientList();
    const QStringList skip{QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR"), QStringLiteral("_NET_WM_STATE_SKIP_PAGER")};
    for (int i = 0; i < managed.size(); ++i) {
        SCOPED_TRACE(desktopWindowTitles()[i].toStdString());
        ASSERT_FALSE(managed[i].isEmpty());
        EXPECT_TRUE(clients.contains(managed[i])) << "not managed by the window manager";
        const QStringList state = x.atoms(managed[i], QStringLiteral("_NET_WM_STATE"));
        for (const QString& atom : skip)
            EXPECT_TRUE(state.contains(atom)) << qPrintable(state.join(QLatin1Char(' ')));
    }
    EXPECT_FALSE(x.atoms(dialog, QStringLiteral("_NET_WM_STATE")).contains(skip.first()));
    for (const QString& window : managed + QStringList{dialog}) {
        // The first picture is one of the program's own, pixel for pixel.
        const QImage icon = x.icon(window);
        ASSERT_FALSE(icon.isNull()) << "no icon on window " << qPrintable(window);
        const QImage own(QStringLiteral(KVX_SOURCE_DIR "/resources/icons/hicolor/%1x%1/apps/org.kalvex.Kalvex.png").arg(icon.width()));
        ASSERT_FALSE(own.isNull()) << "the program has no picture " << icon.width() << " pixels wide";
        const QImage expected = own.convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(icon.size(), expected.size());
        // Compared as drawn (premultiplied): the picture passes through a
        // premultiplied pixmap, which rounds the colour of faint pixels.
        int differing = 0;
        for (int y = 0; y < icon.height(); ++y) {
            for (int x = 0; x < icon.width(); ++x) {
                const QRgb got = qPremultiply(icon.pixel(x, y));
                const QRgb want = qPremultiply(expected.pixel(x, y));
                differing += std::abs(qRed(got) - qRed(want)) > 1 || std::abs(qGreen(got) - qGreen(want)) > 1
                             || std::abs(qBlue(got) - qBlue(want)) > 1 || qAlpha(got) != qAlpha(want);
            }
        }
        EXPECT_EQ(differing, 0) << "pixels unlike the program's icon on window " << qPrintable(window);
    }
    ASSERT_TRUE(act({QStringLiteral("windowactivate"), QStringLiteral("--sync"), dialog}));
    ASSERT_TRUE(act({QStringLiteral("key"), QStringLiteral("alt+F4")}));
    EXPECT_TRUE(KalvexProcess::stop(program));
}

// Alt+F4 on the clock hides it as its menu's Hide does; the program runs on.
TEST_F(ProgramUnderWindowManager, AltF4OnTheClockHidesItAndTheProgramRunsOn)
{
    showTheDesktopWindows();
    QProcess* program = kvx.start(programEnvironment("2027-03-01 09:00:00"));
    const QString icon = waitForTrayIcon();
    ASSERT_FALSE(icon.isEmpty()) << program->readAllStandardError().toStdString();
    const QString clock = waitForWindow(clockTitle());
    ASSERT_FALSE(clock.isEmpty());

    ASSERT_TRUE(act({QStringLiteral("windowactivate"), QStringLiteral("--sync"), clock}));
    ASSERT_TRUE(act({QStringLiteral("key"), QStringLiteral("alt+F4")}));
    EXPECT_TRUE(KalvexProcess::waitFor([&] { return x.windows(clockTitle()).isEmpty(); })) << "the clock stays";
    EXPECT_EQ(program->state(), QProcess::Running) << "the program ended";
    ASSERT_TRUE(chooseFromTrayMenu(icon, QStringLiteral("c")));
    EXPECT_FALSE(waitForWindow(clockTitle()).isEmpty()) << "the tray does not show the clock again";
    EXPECT_TRUE(KalvexProcess::stop(program));
}

// On a 640x480 screen, windows stored far off it are brought back wholly
// inside the part the task bar leaves, frames included, and the Properties
// dialog fits with its buttons.
class SmallScreenUnderWindowManager : public ProgramUnderWindowManager {
protected:
    SmallScreenUnderWindowManager() { m_screen = QSize(640, 480); }
};

TEST_F(SmallScreenUnderWindowManager, EveryWindowFitsIt)
{
    const QPoint farOff(5000, 5000);
    ASSERT_NO_FATAL_FAILURE(showTheDesktopWindows(farOff, farOff, farOff));
    QProcess* program = kvx.start(programEnvironment("2027-03-01 09:00:00"));
    const QString icon = waitForTrayIcon();
    ASSERT_FALSE(icon.isEmpty()) << program->readAllStandardError().toStdString();
    ASSERT_TRUE(chooseFromTrayMenu(icon, QStringLiteral("p")));
    const QRect work = x.workArea();
    for (const QString& title : desktopWindowTitles() + QStringList{QStringLiteral("^Properties$")}) {
        const QString window = waitForWindow(title);
        ASSERT_FALSE(window.isEmpty()) << qPrintable(title);
        std::optional<QRect> frame;
        // The window manager adds the frame once the window maps.
        const bool inside = KalvexProcess::waitFor([&] {
            frame = x.frameGeometry(window);
            return frame && work.contains(*frame);
        }, 5000);
        EXPECT_TRUE(inside) << qPrintable(title) << " at " << frame->x() << "," << frame->y() << " " << frame->width()
                            << "x" << frame->height() << " outside " << work.x() << "," << work.y() << " "
                            << work.width() << "x" << work.height();
    }
    EXPECT_TRUE(KalvexProcess::stop(program));
}

// A first start (no settings yet) on a small screen: the clock, the sticker
// (empty, yet large enough to find and drag) and the calendar shown from
// the tray each get a place of their own inside the work area, clear of
// the task bar and of each other.
TEST_F(SmallScreenUnderWindowManager, FirstStartGivesEachDesktopWindowAPlaceOfItsOwn)
{
    QProcess* program = kvx.start(programEnvironment("2027-03-01 09:00:00"));
    const QString icon = waitForTrayIcon();
    ASSERT_FALSE(icon.isEmpty()) << program->readAllStandardError().toStdString();
    QList<QRect> frames;
    const QRect work = x.workArea();
    for (const auto& [key, title] : {std::pair{"c", clockTitle()}, std::pair{"e", QStringLiteral("^Kalvex! sticker$")},
             std::pair{"d", QStringLiteral("^Calendar$")}}) {
        ASSERT_TRUE(chooseFromTrayMenu(icon, QLatin1String(key))) << qPrintable(title);
        const QString window = waitForWindow(title);
        ASSERT_FALSE(window.isEmpty()) << qPrintable(title);
        std::optional<QRect> frame;
        KalvexProcess::waitFor([&] {
            frame = x.frameGeometry(window);
            return frame && work.contains(*frame);
        }, 5000);
        ASSERT_TRUE(frame);
        EXPECT_TRUE(work.contains(*frame)) << qPrintable(title) << " at " << frame->x() << "," << frame->y() << " "
                                           << frame->width() << "x" << frame->height();
        for (const QRect& other : frames)
            EXPECT_FALSE(frame->intersects(other)) << qPrintable(title) << " meets a window shown before it";
        frames.append(*frame);
    }
    EXPECT_GE(frames[1].width(), 100) << "the empty sticker is a sliver";
    EXPECT_GE(frames[1].height(), 40) << "the empty sticker is a sliver";
    EXPECT_TRUE(KalvexProcess::stop(program));
}
} // namespace

namespace {

// A fired event snoozed from the notification window under a window
// manager, with the keyboard after one click: the window did not take the
// keyboard when it opened, the click gives it; Alt+S opens the Snooze list
// and M chooses "15 minutes". The reminder is an ordinary event in the file.
TEST_F(ProgramUnderWindowManager, AFiredEventIsSnoozedFromTheNotificationWindowWithTheKeyboard)
{
    ASSERT_TRUE(KalvexProcess::kvxdat({QStringLiteral("write"), kvx.eventFile()},
        QJsonDocument(QJsonArray{notification("Alpha", "2027-03-01", "10:00:00")}).toJson()));
    QProcess* program = kvx.start(programEnvironment("2027-03-01 09:59:55"));
    const QString notifications = waitForWindow(QStringLiteral("^Notifications$"), 40000);
    ASSERT_FALSE(notifications.isEmpty()) << program->readAllStandardError().toStdString();
    ASSERT_NE(x.activeWindow(), notifications) << "the notification window took the keyboard";

    ASSERT_TRUE(act({QStringLiteral("mousemove"), QStringLiteral("--window"), notifications, QStringLiteral("60"),
        QStringLiteral("20"), QStringLiteral("click"), QStringLiteral("1")}));
    ASSERT_TRUE(KalvexProcess::waitFor([&] { return x.activeWindow() == notifications; }));
    ASSERT_TRUE(act({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("300"), QStringLiteral("alt+s"),
        QStringLiteral("m")}));

    // The reminder: Alpha again, a quarter of an hour after the snooze,
    // deleted once it fires; Alpha itself stays as it was.
    QJsonObject reminder;
    KalvexProcess::waitFor([&] {
        for (const QJsonValue& v : KalvexProcess::dumpEvents(kvx.eventFile())) {
            if (v.toObject().value(QStringLiteral("EvDelete")).toBool())
                reminder = v.toObject();
        }
        return !reminder.isEmpty();
    });
    ASSERT_FALSE(reminder.isEmpty()) << program->readAllStandardError().toStdString();
    EXPECT_EQ(reminder.value(QStringLiteral("EvName")).toString(), QStringLiteral("Alpha"));
    EXPECT_EQ(reminder.value(QStringLiteral("EvType")).toInt(), 0);
    EXPECT_EQ(reminder.value(QStringLiteral("EvDate")).toString(), QStringLiteral("2027-03-01"));
    const QTime due = QTime::fromString(reminder.value(QStringLiteral("EvTime")).toString(), Qt::ISODate);
    EXPECT_GE(due, QTime(10, 15, 0)) << due.toString().toStdString();
    EXPECT_LE(due, QTime(10, 16, 0)) << due.toString().toStdString();
    EXPECT_EQ(eventNames(kvx.eventFile()), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Alpha")}));
    EXPECT_TRUE(KalvexProcess::stop(program));
}

} // namespace
