// Where the events live, and which display platform the program asks Qt
// for, on real folders and the real file system.
#include "platform/AutostartEntry.h"
#include "platform/DisplayPlatform.h"
#include "platform/EventFolder.h"
#include "tests/common/OrdinaryUser.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using ordinaryuser::isRoot;

QProcessEnvironment environment(std::initializer_list<std::pair<const char*, const char*>> vars)
{
    QProcessEnvironment env;
    for (const auto& [name, value] : vars)
        if (value)
            env.insert(QString::fromLatin1(name), QString::fromLatin1(value));
    return env;
}

int modeOf(const QString& path)
{
    struct stat st {};
    return stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

bool writeFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write("x") == 1;
}

// A folder that anyone may write but that belongs to someone else: for a
// normal user /tmp itself; root owns /tmp, so it gets one given to nobody.
QString othersWritableFolder(const QTemporaryDir& dir)
{
    if (!isRoot())
        return QStringLiteral("/tmp");
    const QString folder = dir.path() + QStringLiteral("/others");
    QDir().mkdir(folder);
    if (!ordinaryuser::own(folder) || chmod(QFile::encodeName(folder).constData(), 01777) != 0)
        return {};
    return folder;
}

TEST(EventFolder, DataFolderFollowsTheXdgRules)
{
    const passwd* account = getpwuid(getuid());
    ASSERT_NE(account, nullptr);
    const QString accountHome = QFile::decodeName(account->pw_dir);
    const struct {
        const char* name;
        const char* dataHome;
        const char* home;
        QString expected;
    } cases[] = {
        {"unset", nullptr, "/home/ann", "/home/ann/.local/share/kalvex"},
        {"empty", "", "/home/ann", "/home/ann/.local/share/kalvex"},
        {"relative, ignored", "data/here", "/home/ann", "/home/ann/.local/share/kalvex"},
        {"absolute", "/srv/ann data", "/home/ann", "/srv/ann data/kalvex"},
        {"absolute with a trailing slash", "/srv/data/", "/home/ann", "/srv/data/kalvex"},
        {"no usable HOME: the account's home", nullptr, "relative", accountHome + "/.local/share/kalvex"},
    };
    for (const auto& c : cases) {
        const QProcessEnvironment env = environment({{"XDG_DATA_HOME", c.dataHome}, {"HOME", c.home}});
        EXPECT_EQ(EventFolder::dataFolder(env), QDir::cleanPath(c.expected)) << c.name;
    }
}

TEST(EventFolder, ProgramFolderKeepsEventsOnlyWhenItIsTheUsersOwnAndWritable)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString own = dir.path() + QStringLiteral("/own");
    const QString readOnly = dir.path() + QStringLiteral("/readonly");
    const QString file = dir.path() + QStringLiteral("/file");
    ASSERT_TRUE(QDir().mkdir(own) && QDir().mkdir(readOnly) && writeFile(file));
    ASSERT_EQ(chmod(QFile::encodeName(readOnly).constData(), 0555), 0);
    const QString others = othersWritableFolder(dir);
    ASSERT_FALSE(others.isEmpty());

    const struct {
        const char* name;
        QString folder;
        bool expected;
    } cases[] = {
        {"own and writable", own, true},
        {"own, not writable (root writes anyway)", readOnly, isRoot()},
        {"writable, another user's", others, false},
        {"a regular file", file, false},
        {"missing", dir.path() + QStringLiteral("/missing"), false},
        {"no folder at all", QString(), false},
    };
    const QProcessEnvironment env = environment({{"XDG_DATA_HOME", "/data"}});
    for (const auto& c : cases) {
        EXPECT_EQ(EventFolder::canKeepEvents(c.folder), c.expected) << c.name;
        const EventFolder::Choice choice = EventFolder::choose(c.folder, env);
        EXPECT_EQ(choice.besideProgram, c.expected) << c.name;
        EXPECT_EQ(choice.folder, c.expected ? c.folder : QStringLiteral("/data/kalvex")) << c.name;
    }
    chmod(QFile::encodeName(readOnly).constData(), 0755);
}

TEST(EventFolder, PrepareMakesEveryMissingLevelPrivateAndLeavesOthersAlone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString home = dir.path() + QStringLiteral("/home");
    ASSERT_TRUE(QDir().mkdir(home));
    ASSERT_EQ(chmod(QFile::encodeName(home).constData(), 0755), 0);
    const QString folder = home + QStringLiteral("/.local/share/kalvex");

    EXPECT_EQ(EventFolder::prepare(folder), QString());
    EXPECT_EQ(modeOf(home), 0755);
    for (const QString& level : {home + "/.local", home + "/.local/share", folder})
        EXPECT_EQ(modeOf(level), 0700) << qPrintable(level);
    // A second start finds it ready and changes nothing.
    ASSERT_EQ(chmod(QFile::encodeName(folder).constData(), 0750), 0);
    EXPECT_EQ(EventFolder::prepare(folder), QString());
    EXPECT_EQ(modeOf(folder), 0750);
}

TEST(EventFolder, PrepareRefusesFoldersThatCannotHoldTheEvents)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.path() + QStringLiteral("/file");
    ASSERT_TRUE(writeFile(file));
    const QString others = othersWritableFolder(dir);
    ASSERT_FALSE(others.isEmpty());

    const struct {
        const char* name;
        QString folder;
    } cases[] = {
        {"below a regular file ($XDG_DATA_HOME is a file)", file + QStringLiteral("/kalvex")},
        {"a regular file itself", file},
        {"another user's folder", others},
        {"no home folder", QString()},
    };
    for (const auto& c : cases) {
        EXPECT_NE(EventFolder::prepare(c.folder), QString()) << c.name;
    }
    EXPECT_TRUE(QFileInfo(file).isFile());
}

TEST(DisplayPlatform, WaylandSessionsUseXWaylandWhenAnXServerIsThere)
{
    const struct {
        const char* name;
        const char* qpa;
        const char* wayland;
        const char* x11;
        QByteArray expected;
    } cases[] = {
        {"Wayland with XWayland", nullptr, "wayland-0", ":0", "xcb;wayland"},
        {"Wayland without X", nullptr, "wayland-0", nullptr, "wayland"},
        {"Wayland, empty DISPLAY", nullptr, "wayland-0", "", "wayland"},
        {"the user's own choice wins", "wayland", "wayland-0", ":0", ""},
        {"an X11 session", nullptr, nullptr, ":0", ""},
        {"empty WAYLAND_DISPLAY", nullptr, "", ":0", ""},
        {"empty QT_QPA_PLATFORM counts as unset", "", "wayland-0", ":0", "xcb;wayland"},
    };
    for (const auto& c : cases) {
        const QProcessEnvironment env =
            environment({{"QT_QPA_PLATFORM", c.qpa}, {"WAYLAND_DISPLAY", c.wayland}, {"DISPLAY", c.x11}});
        EXPECT_EQ(DisplayPlatform::choose(env), c.expected) << c.name;
    }
}

} // namespace

namespace {

// The user's autostart file as the program finds it, and what ticking and
// unticking "Start with the desktop session" leaves there.
TEST(AutostartEntry, TheUsersFileTurnsTheSessionStartOffAndOn)
{
    const struct {
        const char* name;
        const char* existing; // nullptr: no user file
        bool enabled;
        bool keptWhenTicked; // the user's file stays when the box is ticked
    } cases[] = {
        {"no file of the user's", nullptr, true, false},
        {"hidden", "[Desktop Entry]\nType=Application\nName=Kalvex!\nExec=kalvex\nHidden=true\n", false, false},
        {"turned off the GNOME way", "[Desktop Entry]\nExec=kalvex\nX-GNOME-Autostart-enabled=false\n", false, false},
        {"a copy of the user's own", "[Desktop Entry]\nType=Application\nExec=kalvex --quiet\n", true, true},
        {"Hidden in another group", "[Desktop Entry]\nExec=kalvex\n[Desktop Action x]\nHidden=true\n", true, true},
        {"Hidden=false", "[Desktop Entry]\nExec=kalvex\nHidden=false\n", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("config/autostart"));
        AutostartEntry entry(folder);
        EXPECT_EQ(entry.path(), folder + QStringLiteral("/org.kalvex.Kalvex.desktop"));
        if (c.existing) {
            ASSERT_TRUE(QDir().mkpath(folder));
            QFile f(entry.path());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.existing);
        }
        EXPECT_EQ(entry.isEnabled(), c.enabled);

        ASSERT_TRUE(entry.setEnabled(true));
        EXPECT_TRUE(entry.isEnabled());
        EXPECT_EQ(QFile::exists(entry.path()), c.keptWhenTicked);

        ASSERT_TRUE(entry.setEnabled(false));
        EXPECT_FALSE(entry.isEnabled());
        QFile written(entry.path());
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        const QByteArray text = written.readAll();
        EXPECT_TRUE(text.startsWith("[Desktop Entry]\n") && text.contains("\nHidden=true\n")) << text.constData();
        if (!c.existing) {
            EXPECT_EQ(modeOf(folder), 0700) << "a folder it makes is private";
        }
    }
}

TEST(AutostartEntry, UserFolderFollowsXdgConfigHome)
{
    EXPECT_EQ(AutostartEntry::userFolder(environment({{"XDG_CONFIG_HOME", "/c"}, {"HOME", "/h"}})),
        QStringLiteral("/c/autostart"));
    EXPECT_EQ(AutostartEntry::userFolder(environment({{"XDG_CONFIG_HOME", "relative"}, {"HOME", "/h"}})),
        QStringLiteral("/h/.config/autostart"));
}

TEST(AutostartEntry, AFolderThatCannotBeMadeIsReported)
{
    QTemporaryDir dir;
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("config"))));
    AutostartEntry entry(dir.filePath(QStringLiteral("config/autostart")));
    QString error;
    EXPECT_FALSE(entry.setEnabled(false, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(entry.isEnabled());
}

} // namespace
