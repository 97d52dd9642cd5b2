// The real program, started as a user would start it: its own folder, a
// private settings folder, the offscreen platform.
#include "platform/FileHive.h"
#include "platform/Registry.h"
#include "settings/Settings.h"
#include "settings/SettingsStore.h"
#include "tests/app/KalvexProcess.h"
#include "tests/common/LaunchRecord.h"
#include "tests/common/PrivateBus.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPoint>
#include <QRect>
#include <QTemporaryDir>

#include <csignal>
#include "tests/common/TestApplication.h"

namespace {

const QString kKey = QStringLiteral("Software\\Tamberlin Software\\Kalvex!");

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The key exists and holds one value: loading stops at the first value that
// is missing, and every value written later was written by the program.
QByteArray hiveWithIndexOnly()
{
    return "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Tamberlin Software\\Kalvex!]\r\n"
           "\"Index\"=\"ADateIndex\"\r\n";
}

bool hiveHasValue(const QString& hivePath, const QString& name)
{
    FileHive hive(hivePath);
    return hive.value(kKey, name).has_value();
}

class ProgramTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ensureTestApplication<QCoreApplication>();
    }
    void SetUp() override { ASSERT_TRUE(kvx.isValid()) << "could not copy the program from " << qPrintable(KalvexProcess::binDir()); }
    KalvexProcess kvx;
};

TEST_F(ProgramTest, FirstStartCreatesTheKeyWithEveryDefault)
{
    QProcess* p = kvx.start();
    ASSERT_TRUE(KalvexProcess::waitFor([&] { return hiveHasValue(kvx.hivePath(), QStringLiteral("BreakRC")); }))
        << p->readAllStandardError().constData();
    EXPECT_EQ(QFileInfo(kvx.hivePath()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);

    ASSERT_TRUE(KalvexProcess::stop(p));
    EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p->exitCode(), 0);

    // Every value is there with its default: loading it back gives the
    // defaults, and no value is missing (a missing one would stop the load
    // and leave the next value unread, which a changed default would show).
    FileHive hive(kvx.hivePath());
    Registry reg(hive);
    ASSERT_TRUE(reg.openKey(kKey, false));
    EXPECT_EQ(reg.readString(QStringLiteral("Index")).value_or(QString()), QStringLiteral("ANameIndex"));
    EXPECT_EQ(reg.readInteger(QStringLiteral("Port")).value_or(-1), 110);
    EXPECT_EQ(reg.readInteger(QStringLiteral("ClockColor")).value_or(-1), 65280);
    EXPECT_EQ(reg.readString(QStringLiteral("ClockFName")).value_or(QString()), QStringLiteral("Arial"));
    EXPECT_EQ(reg.readBool(QStringLiteral("SecVisible")).value_or(false), true);
    EXPECT_EQ(reg.readString(QStringLiteral("Pas")).value_or(QStringLiteral("?")), QString());
    EXPECT_FALSE(QFile::exists(kvx.eventFile())) << "nothing saves events at start or exit";
}

TEST_F(ProgramTest, SecondCopyLeavesAtOnceAndTouchesNothing)
{
    QProcess* first = kvx.start();
    ASSERT_TRUE(KalvexProcess::waitFor([&] { return hiveHasValue(kvx.hivePath(), QStringLiteral("BreakRC")); }));
    const QByteArray hiveBefore = readAll(kvx.hivePath());
    const QDateTime modifiedBefore = QFileInfo(kvx.hivePath()).lastModified();

    QProcess* second = kvx.start();
    ASSERT_TRUE(KalvexProcess::finishes(second, 10000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_TRUE(second->readAllStandardError().isEmpty());
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_EQ(readAll(kvx.hivePath()), hiveBefore);
    EXPECT_EQ(QFileInfo(kvx.hivePath()).lastModified(), modifiedBefore);

    ASSERT_TRUE(KalvexProcess::stop(first));

    // With the first copy gone the lock is free again.
    QProcess* third = kvx.start();
    QCoreApplication::processEvents();
    EXPECT_FALSE(KalvexProcess::finishes(third, 1500)) << "a copy started after the first ended must run";
    ASSERT_TRUE(KalvexProcess::stop(third));
}

// The lock is one per set of files, whatever else differs between the
// starts: the runtime folder (a start from a shell, su or ssh), or the
// spelling of the settings folder.
TEST_F(ProgramTest, ACopyForTheSameFilesNeverRunsBesideTheFirst)
{
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QFile::link(kvx.configHome(), elsewhere.filePath(QStringLiteral("config-link"))));
    QProcessEnvironment otherRuntime;
    otherRuntime.insert(QStringLiteral("XDG_RUNTIME_DIR"), elsewhere.path());
    QProcessEnvironment linkedConfig;
    linkedConfig.insert(QStringLiteral("XDG_CONFIG_HOME"), elsewhere.filePath(QStringLiteral("config-link")));
    const struct {
        const char* name;
        QProcessEnvironment env;
        QStringList unset;
    } cases[] = {
        {"another runtime folder", otherRuntime, {}},
        {"no runtime folder", {}, {QStringLiteral("XDG_RUNTIME_DIR")}},
        {"the settings folder through a link", linkedConfig, {}},
    };

    QProcess* first = kvx.start();
    ASSERT_TRUE(KalvexProcess::waitFor([&] { return hiveHasValue(kvx.hivePath(), QStringLiteral("BreakRC")); }))
        << first->readAllStandardError().constData();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QProcess* second = kvx.start(c.env, c.unset);
        ASSERT_TRUE(KalvexProcess::finishes(second, 10000));
        EXPECT_EQ(second->exitCode(), 0);
        EXPECT_TRUE(second->readAllStandardError().isEmpty());
    }
    EXPECT_EQ(first->state(), QProcess::Running);

    // A copy with files of its own runs beside it, with the same runtime
    // folder.
    KalvexProcess other;
    ASSERT_TRUE(other.isValid());
    QProcessEnvironment sameRuntime;
    sameRuntime.insert(QStringLiteral("XDG_RUNTIME_DIR"), kvx.runtimeDir());
    QProcess* beside = other.start(sameRuntime);
    EXPECT_FALSE(KalvexProcess::finishes(beside, 1500)) << beside->readAllStandardError().constData();
    ASSERT_TRUE(KalvexProcess::stop(beside));
    ASSERT_TRUE(KalvexProcess::stop(first));
}

// A second start asks the running copy, over the session bus, to open its
// Properties dialog: the dialog's opening takes the snapshot kb.dat. It
// reaches the copy of the same files even when another copy, with files of
// its own, owns the program's bus name.
TEST_F(ProgramTest, SecondStartOpensThePropertiesDialogOfTheRunningCopy)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.isValid()) << qPrintable(bus.error());
    const QProcessEnvironment env = bus.environment(QProcessEnvironment());
    const QString snapshot = kvx.programFolder() + QStringLiteral("/kb.dat");

    KalvexProcess other;
    ASSERT_TRUE(other.isValid());
    QProcess* nameOwner = other.start(env);
    ASSERT_TRUE(KalvexProcess::waitFor([&] { return bus.hasOwner(QStringLiteral("org.kalvex.Kalvex")); }))
        << nameOwner->readAllStandardError().constData();
    QProcess* first = kvx.start(env);
    ASSERT_TRUE(KalvexProcess::waitFor([&] { return hiveHasValue(kvx.hivePath(), QStringLiteral("BreakRC")); }));
    // The copy is on the bus once it has noted where.
    ASSERT_TRUE(KalvexProcess::waitFor([&] { return !readAll(kvx.hivePath() + QStringLiteral(".lock")).isEmpty(); }));
    EXPECT_FALSE(QFile::exists(snapshot));

    QProcess* second = kvx.start(env);
    ASSERT_TRUE(KalvexProcess::finishes(second, 10000));
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_TRUE(second->readAllStandardError().isEmpty()) << second->readAllStandardError().constData();
    EXPECT_TRUE(KalvexProcess::waitFor([&] { return QFile::exists(snapshot); })) << "the Properties dialog did not open";
    EXPECT_FALSE(QFile::exists(other.programFolder() + QStringLiteral("/kb.dat"))) << "the wrong copy was asked";

    EXPECT_EQ(first->state(), QProcess::Running);

    ASSERT_TRUE(KalvexProcess::stop(first));
    ASSERT_TRUE(KalvexProcess::stop(nameOwner));
}

// Without a sound server the program says so once, in its own words, and
// not again on the next start. The sound server is first reached when a
// sound plays: here the default sound, with a startup message.
TEST_F(ProgramTest, NoSoundServerIsSaidOnceNotAtEveryStart)
{
    // The program takes its bus name once its start-up, startup messages
    // included, is over.
    PrivateBus bus;
    ASSERT_TRUE(bus.isValid()) << qPrintable(bus.error());
    QTemporaryDir cache;
    QProcessEnvironment env = bus.environment(QProcessEnvironment());
    env.insert(QStringLiteral("XDG_CACHE_HOME"), cache.path());
    env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + cache.filePath(QStringLiteral("no-such-socket")));
    ASSERT_TRUE(kvx.writeSettings([](Settings& s) {
        s.Sound = true;
        s.SoundFile = QStringLiteral(":/sounds/KVXWTIS.wav"); // a word of the talking clock
    }));
    QByteArray said[2];
    for (QByteArray& err : said) {
        // Shown at a start on its day, and then done.
        const QJsonObject hello{{"EvName", "Hello"}, {"EvDate", QDate::currentDate().toString(Qt::ISODate)},
            {"EvTime", "00:00:00"}, {"EvType", 4}};
        ASSERT_TRUE(KalvexProcess::kvxdat({QStringLiteral("write"), kvx.eventFile()}, QJsonDocument(QJsonArray{hello}).toJson()));
        QProcess* p = kvx.start(env);
        ASSERT_TRUE(KalvexProcess::waitFor([&] { return bus.hasOwner(QStringLiteral("org.kalvex.Kalvex")); }));
        ASSERT_TRUE(KalvexProcess::stop(p));
        err = p->readAllStandardError();
        EXPECT_FALSE(err.contains("pa_context_connect")) << err.constData();
    }
    EXPECT_EQ(said[0].count("no sound server"), 1) << said[0].constData();
    EXPECT_EQ(said[1].count("no sound server"), 0) << said[1].constData();
}

class SignalTest : public ProgramTest, public ::testing::WithParamInterface<int> {};

TEST_P(SignalTest, EndsCleanlyAndWritesTheClockSettings)
{
    QDir().mkpath(kvx.configHome() + QStringLiteral("/kalvex"));
    ASSERT_TRUE(writeFile(kvx.hivePath(), hiveWithIndexOnly()));
    QProcess* p = kvx.start();
    // Give the program time to reach its message loop; it writes nothing on
    // the way, so there is nothing to wait for but the loop itself.
    ASSERT_FALSE(KalvexProcess::finishes(p, 1500)) << p->readAllStandardError().constData();
    EXPECT_FALSE(hiveHasValue(kvx.hivePath(), QStringLiteral("ClockLeft")));

    ::kill(static_cast<pid_t>(p->processId()), GetParam());
    ASSERT_TRUE(KalvexProcess::finishes(p));
    EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p->exitCode(), 0);

    for (const char* name : {"ClockLeft", "ClockTop", "ClockVisible", "ClockOnTop", "ClockColor", "ClockFSize",
                             "ClockFName", "ClockFColor", "ClockFB", "ClockFI", "ClockFU", "ClockFS", "SecVisible",
                             "24hour", "Disable", "CalVis", "CalWL", "CalWT"})
        EXPECT_TRUE(hiveHasValue(kvx.hivePath(), QString::fromLatin1(name))) << name;
    // Only the sticker's and the clock's settings are written at exit.
    EXPECT_TRUE(hiveHasValue(kvx.hivePath(), QStringLiteral("StickerLeft")));
    EXPECT_FALSE(hiveHasValue(kvx.hivePath(), QStringLiteral("Sound")));
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) {
                             return std::string(info.param == SIGTERM ? "SIGTERM" : info.param == SIGINT ? "SIGINT" : "SIGHUP");
                         });

// The clock shown at start-up from a hand-edited hive: an unusable font size
// and a place off the screen are repaired, and what the clock really used
// comes back at exit. The offscreen platform has one 800 by 600 screen.
TEST_F(ProgramTest, ShownClockTakesItsPlaceFromTheSettingsAndRepairsBadOnes)
{
    const struct {
        const char* name;
        qint32 left, top, fontSize;
        QRect expectedPlaces; // where ClockLeft/ClockTop may come back
        qint32 expectedSize;
    } cases[] = {
        {"on the screen", 120, 80, 14, QRect(120, 80, 1, 1), 14},
        {"off the screen, font too large", 50000, -50000, 500, QRect(0, 0, 800, 600), 200},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(kvx.writeSettings(
            [&c](Settings& s) {
                s.ClockVisible = true;
                s.ClockLeft = c.left;
                s.ClockTop = c.top;
                s.ClockFSize = c.fontSize;
            },
            KalvexProcess::Clock))
            << c.name;

        QProcess* p = kvx.start();
        ASSERT_FALSE(KalvexProcess::finishes(p, 1500)) << c.name << p->readAllStandardError().constData();
        ASSERT_TRUE(KalvexProcess::stop(p));
        EXPECT_EQ(p->exitCode(), 0) << c.name;
        const QByteArray err = p->readAllStandardError();
        EXPECT_EQ(err.count("no notification area"), 1) << c.name << err.constData();

        FileHive hive(kvx.hivePath());
        Registry reg(hive);
        ASSERT_TRUE(reg.openKey(kKey, false));
        const QPoint place(reg.readInteger(QStringLiteral("ClockLeft")).value_or(-1),
                           reg.readInteger(QStringLiteral("ClockTop")).value_or(-1));
        EXPECT_TRUE(c.expectedPlaces.contains(place)) << c.name << ": " << place.x() << "," << place.y();
        EXPECT_EQ(reg.readInteger(QStringLiteral("ClockFSize")).value_or(-1), c.expectedSize) << c.name;
        EXPECT_EQ(reg.readBool(QStringLiteral("ClockVisible")).value_or(false), true) << c.name;
        EXPECT_EQ(reg.readBool(QStringLiteral("ClockOnTop")).value_or(true), false) << c.name;
    }
}

TEST_F(ProgramTest, UncreatableKeyShowsTheErrorAndStillEndsWithZero)
{
    // A settings folder below a regular file can never be made, not even by
    // root.
    ASSERT_TRUE(writeFile(kvx.configHome() + QStringLiteral("/kalvex"), "not a folder"));
    QProcess* p = kvx.start();
    QByteArray err;
    ASSERT_TRUE(KalvexProcess::waitFor([&] {
        err += p->readAllStandardError();
        return err.contains("Failed to create key Software\\Tamberlin Software\\Kalvex!") || p->state() == QProcess::NotRunning;
    })) << err.constData();
    EXPECT_TRUE(err.contains("Failed to create key Software\\Tamberlin Software\\Kalvex!")) << err.constData();
    // The box names the file and the system's reason.
    EXPECT_TRUE(KalvexProcess::waitFor([&] {
        err += p->readAllStandardError();
        return err.contains(kvx.hivePath().toUtf8() + ": Cannot create folder " + kvx.configHome().toUtf8() + "/kalvex: not a folder");
    })) << err.constData();
    EXPECT_EQ(p->state(), QProcess::Running) << "the error box waits for the user";

    ASSERT_TRUE(KalvexProcess::stop(p));
    EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p->exitCode(), 0);
}

} // namespace

namespace {

TEST_F(ProgramTest, DueEventsFireCompleteAndReachTheEventFile)
{
    const QDateTime due = QDateTime::currentDateTime().addSecs(3);
    const QString date = due.date().toString(Qt::ISODate);
    const QString time = due.time().toString(QStringLiteral("HH:mm:ss"));
    QJsonArray events;
    events.append(QJsonObject{{"EvName", "Recurring"}, {"EvDate", date}, {"EvTime", time}, {"EvType", 0},
                              {"EvRec", true}, {"EvRecMinutes", 5}});
    events.append(QJsonObject{{"EvName", "Once"}, {"EvDate", date}, {"EvTime", time}, {"EvType", 0},
                              {"EvDelete", true}});
    events.append(QJsonObject{{"EvName", "Later"}, {"EvDate", due.date().addDays(2).toString(Qt::ISODate)},
                              {"EvTime", time}, {"EvType", 0}});
    ASSERT_TRUE(KalvexProcess::kvxdat({QStringLiteral("write"), kvx.eventFile()}, QJsonDocument(events).toJson()));
    ASSERT_EQ(KalvexProcess::dumpEvents(kvx.eventFile()).size(), 3);

    QProcess* p = kvx.start();
    // Each completion saves the file; wait for the last of them.
    const QDateTime next = due.addSecs(5 * 60);
    const QString movedRecurring = QStringLiteral("Recurring %1 %2")
                                       .arg(next.date().toString(Qt::ISODate), next.time().toString(QStringLiteral("HH:mm:ss")));
    QStringList seen;
    const bool fired = KalvexProcess::waitFor([&] {
        seen.clear();
        for (const QJsonValue& v : KalvexProcess::dumpEvents(kvx.eventFile())) {
            const QJsonObject e = v.toObject();
            seen.append(e.value("EvName").toString() + QLatin1Char(' ') + e.value("EvDate").toString()
                        + QLatin1Char(' ') + e.value("EvTime").toString());
        }
        return seen.size() == 2 && seen.contains(movedRecurring);
    });
    EXPECT_TRUE(fired) << "events now: " << qPrintable(seen.join(QStringLiteral("; "))) << "\n"
                       << p->readAllStandardError().constData();
    EXPECT_FALSE(seen.join(QLatin1Char(';')).contains(QStringLiteral("Once")));
    EXPECT_TRUE(seen.join(QLatin1Char(';')).contains(QStringLiteral("Later")));

    ASSERT_TRUE(KalvexProcess::stop(p));
    EXPECT_EQ(p->exitCode(), 0);
}

TEST_F(ProgramTest, ADamagedEventFileIsKeptAsideAndSaidOnce)
{
    QJsonArray events;
    events.append(QJsonObject{{"EvName", "Kept"}, {"EvDate", "2030-01-01"}, {"EvTime", "12:00:00"}});
    ASSERT_TRUE(KalvexProcess::kvxdat({QStringLiteral("write"), kvx.eventFile()}, QJsonDocument(events).toJson()));
    const QByteArray damaged = readAll(kvx.eventFile()) + 'x';
    ASSERT_TRUE(writeFile(kvx.eventFile(), damaged));

    QProcess* p = kvx.start();
    QStringList aside;
    EXPECT_TRUE(KalvexProcess::waitFor([&] {
        aside = QDir(kvx.programFolder()).entryList({QStringLiteral("kalvex.dat.damaged-*")});
        return !aside.isEmpty();
    }));
    ASSERT_TRUE(KalvexProcess::stop(p));
    const QString errors = QString::fromLocal8Bit(p->readAllStandardError());
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(readAll(QDir(kvx.programFolder()).filePath(aside[0])), damaged);
    EXPECT_FALSE(QFile::exists(kvx.eventFile())); // nothing was saved over it
    EXPECT_EQ(errors.count(aside[0]), 1) << qPrintable(errors);
    EXPECT_EQ(KalvexProcess::dumpEvents(QDir(kvx.programFolder()).filePath(aside[0])).size(), 0) << "kvxdat refuses it too";
}

} // namespace

namespace {

// The sticker and the calendar shown at start-up from a hand-edited hive:
// a place on the screen is kept, one off every screen is brought onto it,
// and both come back at exit (the sticker's with its own settings, the
// calendar's with the clock's).
// The offscreen platform's one screen is never 100000 pixels wide.
using ExtrasProgramTest = ProgramTest;

TEST_F(ExtrasProgramTest, StickerAndCalendarShowWhereTheHiveSaysAndWriteTheirPlacesAtExit)
{
    const struct {
        const char* name;
        qint32 left, top;
        QRect expected;
    } cases[] = {
        {"on the screen", 150, 100, QRect(150, 100, 1, 1)},
        {"off every screen", 100000, -100000, QRect(0, 0, 2000, 2000)},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(kvx.writeSettings(
            [&c](Settings& s) {
                s.ShowSticker = true;
                s.CalVis = true;
                s.StickerLeft = c.left;
                s.StickerTop = c.top;
                s.CalWL = c.left;
                s.CalWT = c.top;
                s.StickerText = QStringLiteral("Call &Ann\nat 5");
            },
            KalvexProcess::Clock | KalvexProcess::Sticker | KalvexProcess::Calendar))
            << c.name;

        QProcess* p = kvx.start();
        ASSERT_FALSE(KalvexProcess::finishes(p, 1500)) << c.name << p->readAllStandardError().constData();
        ASSERT_TRUE(KalvexProcess::stop(p));
        EXPECT_EQ(p->exitCode(), 0) << c.name;

        FileHive hive(kvx.hivePath());
        Registry reg(hive);
        ASSERT_TRUE(reg.openKey(kKey, false));
        const auto place = [&reg](const char* left, const char* top) {
            return QPoint(reg.readInteger(QString::fromLatin1(left)).value_or(-1),
                reg.readInteger(QString::fromLatin1(top)).value_or(-1));
        };
        const QPoint sticker = place("StickerLeft", "StickerTop");
        const QPoint calendar = place("CalWL", "CalWT");
        EXPECT_TRUE(c.expected.contains(sticker)) << c.name << ": " << sticker.x() << "," << sticker.y();
        EXPECT_TRUE(c.expected.contains(calendar)) << c.name << ": " << calendar.x() << "," << calendar.y();
        EXPECT_EQ(reg.readBool(QStringLiteral("CalVis")).value_or(false), true) << c.name;
        EXPECT_EQ(reg.readString(QStringLiteral("StickerText")).value_or(QString()), QStringLiteral("Call &Ann\nat 5"));
    }
}

} // namespace

namespace {

// The desktop and the system as the program meets them: a private system
// bus with logind, an empty session bus, and a home whose default browser is
// the stand-in program that records how it was started.
class ProgramActionsTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        ASSERT_TRUE(system.isValid()) << qPrintable(system.error());
        ASSERT_TRUE(session.isValid()) << qPrintable(session.error());
        ASSERT_TRUE(home.isValid());
        record = home.path() + QStringLiteral("/record");
        atReboot = home.path() + QStringLiteral("/at-reboot.dat");
        // logind's Reboot keeps a copy of the event file as it is when the
        // request arrives.
        const QString logind = QStringLiteral("org.freedesktop.login1");
        const QString path = QStringLiteral("/org/freedesktop/login1");
        ASSERT_TRUE(system.startMock(logind, path, QStringLiteral("org.freedesktop.login1.Manager")));
        for (const char* method : {"PowerOff", "Reboot"}) {
            ASSERT_TRUE(system.addMethod(logind, path, QStringLiteral("org.freedesktop.login1.Manager"),
                QString::fromLatin1(method), QStringLiteral("b"), QString(),
                QStringLiteral("import shutil; shutil.copyfile('%1', '%2')").arg(kvx.eventFile(), atReboot)))
                << qPrintable(system.error());
        }
        QDir().mkpath(home.path() + QStringLiteral("/data/applications"));
        ASSERT_TRUE(writeFile(home.path() + QStringLiteral("/data/applications/kvx-browser.desktop"),
            QStringLiteral("[Desktop Entry]\nType=Application\nName=Browser\nExec=%1 %u\n")
                .arg(LaunchRecord::program())
                .toUtf8()));
        ASSERT_TRUE(writeFile(kvx.configHome() + QStringLiteral("/mimeapps.list"),
            "[Default Applications]\nx-scheme-handler/http=kvx-browser.desktop\n"));
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env;
        env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), system.address());
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), session.address());
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_DATA_DIRS"), home.path() + QStringLiteral("/none"));
        env.insert(QStringLiteral("XDG_CONFIG_DIRS"), home.path() + QStringLiteral("/none"));
        env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":99")); // xdg-open looks for a display
        for (const char* name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID",
                 "XDG_SESSION_DESKTOP", "BROWSER"})
            env.insert(QString::fromLatin1(name), QString());
        env.insert(QStringLiteral("KVX_RECORD"), record);
        return env;
    }

    PrivateBus system;
    PrivateBus session;
    QTemporaryDir home;
    QString record;
    QString atReboot;
};

TEST_F(ProgramActionsTest, LaunchUrlAndRebootEventsDoTheirWorkOnTheDesktop)
{
    const QDateTime start = QDateTime::currentDateTime();
    auto at = [&](int seconds) {
        const QDateTime due = start.addSecs(seconds);
        return QJsonObject{
            {"EvDate", due.date().toString(Qt::ISODate)}, {"EvTime", due.time().toString(QStringLiteral("HH:mm:ss"))}};
    };
    const QString url = QStringLiteral("http://127.0.0.1:9/page?a=1&b=$(id)");
    QJsonObject launch = at(4);
    launch.insert("EvName", "Launch");
    launch.insert("EvType", 1);
    launch.insert("EvPath", LaunchRecord::program());
    launch.insert("EvParam", "\"two words\" $(id) ; *");
    QJsonObject openUrl = at(5);
    openUrl.insert("EvName", "Web");
    openUrl.insert("EvType", 7);
    openUrl.insert("EvURL", url);
    QJsonObject reboot = at(6);
    reboot.insert("EvName", "Reboot");
    reboot.insert("EvType", 2);
    reboot.insert("EvShutType", 3);
    reboot.insert("EvRec", true);
    reboot.insert("EvRecDays", 1);
    ASSERT_TRUE(KalvexProcess::kvxdat({QStringLiteral("write"), kvx.eventFile()}, QJsonDocument(QJsonArray{launch, openUrl, reboot}).toJson()));

    QProcess* p = kvx.start(environment());
    const bool rebooted = KalvexProcess::waitFor([&] { return QFile::exists(atReboot); }, 30000);
    const QByteArray log = p->readAllStandardError();
    ASSERT_TRUE(rebooted) << log.constData();

    // The reboot event was completed and saved before the request.
    const QDateTime next = start.addSecs(6).addDays(1);
    bool moved = false;
    for (const QJsonValue& v : KalvexProcess::dumpEvents(atReboot)) {
        const QJsonObject e = v.toObject();
        if (e.value("EvName").toString() == QStringLiteral("Reboot"))
            moved = e.value("EvDate").toString() == next.date().toString(Qt::ISODate)
                && e.value("EvTime").toString() == next.time().toString(QStringLiteral("HH:mm:ss"));
    }
    EXPECT_TRUE(moved) << readAll(atReboot).size() << " bytes at the request";
    const auto calls = system.calls(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"));
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls.first().method, QStringLiteral("Reboot"));
    EXPECT_EQ(calls.first().args, QVariantList{false});

    QList<LaunchRecord> records;
    KalvexProcess::waitFor([&] { return (records = LaunchRecord::read(record)).size() >= 2; }, 10000);
    ASSERT_EQ(records.size(), 2) << log.constData();
    EXPECT_EQ(records.at(0).argv,
        (QStringList{LaunchRecord::program(), "two words", "$(id)", ";", "*"}));
    EXPECT_EQ(records.at(0).cwd, home.path());
    EXPECT_EQ(records.at(0).fds, (QStringList{"0", "1", "2"}));
    EXPECT_EQ(records.at(1).argv, (QStringList{LaunchRecord::program(), url}));

    ASSERT_TRUE(KalvexProcess::stop(p));
    EXPECT_EQ(p->exitCode(), 0);
}

} // namespace
