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

#include <vector>

#include <cstdio>
#include <cstring>
#include <grp.h>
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

constexpr int kLeaveGroup = -1; // the folder keeps the group it was made with
constexpr int kNoSuchGroup = -2; // this machine has no group of the kind: the case is not run

// A program folder and whether the events may stay in it. mode and group
// are applied by root; the folder belongs to the user the check runs as.
struct ProgramFolderCase {
    const char* name;
    const char* folder; // below the test's folder; nullptr: no folder at all
    int mode; // -1: a regular file, or nothing there
    bool expected;
    int group = kLeaveGroup;
};

// A group whose members include an account other than root and whoever the
// check runs as: "daemon", the primary group of the account "daemon".
int sharedGroup()
{
    const passwd* daemon = getpwnam("daemon");
    return daemon ? int(daemon->pw_gid) : kNoSuchGroup;
}

// A group that names another account among its members (not only as its
// primary group).
int groupListingAnotherMember()
{
    const passwd* user = ordinaryuser::nobody();
    const uid_t ordinary = user ? user->pw_uid : uid_t(0); // getpwnam below reuses that record
    int found = kNoSuchGroup;
    setgrent();
    while (const group* entry = getgrent()) {
        for (char** name = entry->gr_mem; found == kNoSuchGroup && name && *name; ++name) {
            const passwd* member = getpwnam(*name);
            if (member && member->pw_uid != 0 && member->pw_uid != ordinary)
                found = int(entry->gr_gid);
        }
    }
    endgrent();
    return found;
}

// Makes the case's folder; false when it cannot be made here.
bool makeProgramFolder(const QString& base, const ProgramFolderCase& c)
{
    if (!c.folder)
        return true;
    const QString path = base + QLatin1Char('/') + QLatin1String(c.folder);
    if (c.mode < 0)
        return std::strcmp(c.folder, "file") != 0 || writeFile(path);
    if (!QDir().mkdir(path) || !ordinaryuser::own(path))
        return false;
    if (c.group >= 0 && chown(QFile::encodeName(path).constData(), uid_t(-1), gid_t(c.group)) != 0)
        return false;
    return chmod(QFile::encodeName(path).constData(), mode_t(c.mode)) == 0;
}

TEST(EventFolder, ProgramFolderKeepsEventsOnlyWhenItIsTheUsersOwnAndNoOneElseCanWrite)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(ordinaryuser::own(dir.path()));
    const QString others = othersWritableFolder(dir);
    ASSERT_FALSE(others.isEmpty());
    ASSERT_NE(sharedGroup(), kNoSuchGroup);

    // Root runs the check twice: as itself, and as an ordinary user, for
    // whom permission bits count. The group rows need root to set the group.
    const ProgramFolderCase cases[] = {
        {"own and writable", "own", 0755, true},
        {"own, not writable", "readonly", 0555, false},
        {"own, writable by everyone", "open", 0777, false},
        {"own, sticky and writable by everyone", "sticky", 01777, false},
        {"own, writable by a group with another member", "shared", 0775, false, sharedGroup()},
        {"own, writable by a group that lists another member", "listed", 0775, false, groupListingAnotherMember()},
        {"own, writable by a group of root only", "rootgroup", 0775, true, 0},
        {"a regular file", "file", -1, false},
        {"missing", "missing", -1, false},
        {"no folder at all", nullptr, -1, false},
    };
    std::vector<const ProgramFolderCase*> made;
    for (const ProgramFolderCase& c : cases) {
        if (c.group == kNoSuchGroup) {
            std::printf("note: this machine has no group for case \"%s\"; not run\n", c.name);
            continue;
        }
        if (c.group >= 0 && !isRoot()) {
            std::printf("note: case \"%s\" needs root to set the folder's group; not run\n", c.name);
            continue;
        }
        ASSERT_TRUE(makeProgramFolder(dir.path(), c)) << c.name;
        made.push_back(&c);
    }
    const QString base = dir.path();
    const auto check = [base, &made](bool rootWritesAnyway) {
        bool all = true;
        const QProcessEnvironment env = environment({{"XDG_DATA_HOME", "/data"}});
        for (const ProgramFolderCase* c : made) {
            const QString folder = c->folder ? base + QLatin1Char('/') + QLatin1String(c->folder) : QString();
            // Root writes into a folder whose write bits are off.
            const bool expected = c->expected || (rootWritesAnyway && c->mode == 0555);
            const EventFolder::Choice choice = EventFolder::choose(folder, env);
            const bool ok = EventFolder::canKeepEvents(folder) == expected && choice.besideProgram == expected
                && choice.folder == (expected ? folder : QStringLiteral("/data/kalvex"));
            if (!ok)
                std::fprintf(stderr, "case \"%s\" does not give %d\n", c->name, int(expected));
            all = all && ok;
        }
        return all;
    };
    // Hands the folders to a user, each keeping its group.
    const auto giveTo = [base, &made](uid_t user) {
        bool all = true;
        for (const ProgramFolderCase* c : made) {
            if (c->folder && c->mode >= 0)
                all = lchown(QFile::encodeName(base + '/' + c->folder).constData(), user, gid_t(-1)) == 0 && all;
        }
        return all;
    };
    if (isRoot()) {
        ASSERT_TRUE(giveTo(0));
        EXPECT_TRUE(check(true)) << "as root";
        ASSERT_TRUE(giveTo(ordinaryuser::nobody()->pw_uid));
    }
    EXPECT_TRUE(ordinaryuser::run([&check] { return check(false); })) << "as an ordinary user";
    // The writable folder of another user, as each sees it.
    EXPECT_FALSE(EventFolder::canKeepEvents(others));
    chmod(QFile::encodeName(base + QStringLiteral("/readonly")).constData(), 0755);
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
    const QString open = dir.path() + QStringLiteral("/open");
    ASSERT_TRUE(QDir().mkdir(open));
    ASSERT_EQ(chmod(QFile::encodeName(open).constData(), 0777), 0);

    const struct {
        const char* name;
        QString folder;
    } cases[] = {
        {"below a regular file ($XDG_DATA_HOME is a file)", file + QStringLiteral("/kalvex")},
        {"a regular file itself", file},
        {"another user's folder", others},
        {"an own folder that everyone can write", open},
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
