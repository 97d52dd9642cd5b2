#include "platform/DefaultBrowser.h"
#include "platform/LinuxShell.h"
#include "tests/common/EnvironmentGuard.h"
#include "tests/common/LaunchRecord.h"
#include "tests/common/TestApplication.h"
#include "tests/common/WaitUntil.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

void writeFile(const QString& path, const QByteArray& text, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(path);
    f.write(text);
    f.close();
    if (executable)
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
}

// The processes whose parent is this one, by pid, with their state letter
// ("Z" for one that ended unreaped).
QMap<qint64, QString> childProcesses()
{
    QMap<qint64, QString> children;
    const QString self = QString::number(getpid());
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // pid (comm) state ppid ...: the name may hold blanks, so read after ')'.
        const QString text = QString::fromLatin1(stat.readAll());
        const QStringList fields = text.mid(text.lastIndexOf(QLatin1Char(')')) + 2).split(QLatin1Char(' '));
        if (fields.size() > 1 && fields.at(1) == self)
            children.insert(pid.toLongLong(), fields.at(0));
    }
    return children;
}

// Started programs are reaped by the event loop once they end: none is left,
// running or as a zombie, after a short while of it.
bool allChildrenReaped()
{
    return waitUntil([] { return childProcesses().isEmpty(); });
}

// A home folder of the test's own, with the environment a desktop session
// would give xdg-open, but no desktop of a known kind.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureTestApplication<QCoreApplication>();
        ASSERT_TRUE(dir.isValid());
        home = dir.path() + QStringLiteral("/home"); // xdg-open splits paths at blanks
        record = dir.path() + QStringLiteral("/record");
        QDir().mkpath(home);
        env.set("HOME", QFile::encodeName(home));
        env.set("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/.config")));
        env.set("XDG_DATA_HOME", QFile::encodeName(home + QStringLiteral("/.local/share")));
        env.set("XDG_DATA_DIRS", QFile::encodeName(dir.path() + QStringLiteral("/no-system-data")));
        env.set("XDG_CONFIG_DIRS", QFile::encodeName(dir.path() + QStringLiteral("/no-system-config")));
        env.set("DISPLAY", ":99");
        env.set("KVX_RECORD", QFile::encodeName(record));
        for (const char* name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID",
                 "MATE_DESKTOP_SESSION_ID", "XDG_SESSION_DESKTOP", "BROWSER", "WAYLAND_DISPLAY"})
            env.unset(name);
    }

    // Registers the stand-in as a desktop application for the MIME types.
    void registerHandler(const QString& id, const QString& mimeTypes, const QString& field)
    {
        writeFile(home + QStringLiteral("/.local/share/applications/") + id,
            QStringLiteral("[Desktop Entry]\nType=Application\nName=Stand-in\nExec=%1 %2\nMimeType=%3;\n")
                .arg(LaunchRecord::program(), field, mimeTypes)
                .toUtf8());
        QString list = QStringLiteral("[Default Applications]\n");
        for (const QString& type : mimeTypes.split(QLatin1Char(';')))
            list += type + QLatin1Char('=') + id + QLatin1Char('\n');
        writeFile(home + QStringLiteral("/.config/mimeapps.list"), list.toUtf8());
    }

    QTemporaryDir dir;
    QString home;
    QString record;
    EnvironmentGuard env;
    LinuxShell shell;
};

TEST_F(ShellTest, StartedProgramGetsItsArgumentsHomeNullInputAndNothingElseOfOurs)
{
    // Something the program must not inherit: a descriptor open without
    // close-on-exec, an ignored and a blocked signal.
    const int leak = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(leak, 3);
    struct sigaction ignore {}, oldUsr1 {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGUSR1, &ignore, &oldUsr1);
    sigset_t usr2, oldMask;
    sigemptyset(&usr2);
    sigaddset(&usr2, SIGUSR2);
    pthread_sigmask(SIG_BLOCK, &usr2, &oldMask);

    const QStringList arguments{QStringLiteral("two words"), QString(), QStringLiteral("$(rm -rf ~)"),
        QStringLiteral("line\nbreak"), QStringLiteral("*"), QStringLiteral("-x")};
    const bool started = shell.startProgram(LaunchRecord::program(), arguments);

    pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);
    sigaction(SIGUSR1, &oldUsr1, nullptr);
    ::close(leak);
    ASSERT_TRUE(started);
    const QList<LaunchRecord> records = LaunchRecord::waitFor(record);
    ASSERT_EQ(records.size(), 1);
    const LaunchRecord& r = records.first();
    EXPECT_EQ(r.argv, QStringList{LaunchRecord::program()} + arguments);
    EXPECT_EQ(r.cwd, home);
    EXPECT_EQ(r.fds, (QStringList{"0", "1", "2"}));
    EXPECT_EQ(r.stdinTarget, QStringLiteral("/dev/null"));
    EXPECT_EQ(r.sid, r.pid) << "not a session of its own";
    EXPECT_NE(r.sid, qint64(getsid(0)));
    EXPECT_EQ(r.sigblk, QStringLiteral("0000000000000000"));
    EXPECT_EQ(r.sigign, QStringLiteral("0000000000000000"));
    EXPECT_TRUE(allChildrenReaped());
}

TEST_F(ShellTest, AProgramThatCannotRunIsReportedNotStarted)
{
    const QString plain = dir.path() + QStringLiteral("/not-executable");
    writeFile(plain, "#!/bin/sh\n");
    EXPECT_FALSE(shell.startProgram(plain, {}));
    EXPECT_FALSE(shell.startProgram(dir.path() + QStringLiteral("/missing"), {}));
    EXPECT_FALSE(shell.startProgram(dir.path(), {}));
    EXPECT_TRUE(childProcesses().isEmpty());
}

TEST_F(ShellTest, ALongRunningProgramIsNotWaitedForAndIsReapedWhenItEnds)
{
    ASSERT_TRUE(shell.startProgram(QStringLiteral("/bin/sleep"), {QStringLiteral("60")}));
    const QMap<qint64, QString> running = childProcesses();
    ASSERT_EQ(running.size(), 1) << "the start returned before the program ended";
    EXPECT_NE(running.first(), QStringLiteral("Z"));
    ::kill(pid_t(running.firstKey()), SIGTERM);
    EXPECT_TRUE(allChildrenReaped());
}

TEST_F(ShellTest, DocumentOpensInTheApplicationRegisteredForItsType)
{
    registerHandler(QStringLiteral("kvx-viewer.desktop"), QStringLiteral("text/plain"), QStringLiteral("%f"));
    const QString document = home + QStringLiteral("/notes.txt");
    writeFile(document, "plain words\n");

    ASSERT_TRUE(shell.openDocument(document));

    const QList<LaunchRecord> records = LaunchRecord::waitFor(record);
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records.first().argv.mid(1), QStringList{document});
}

TEST_F(ShellTest, AddressGoesUnchangedToTheDefaultBrowser)
{
    registerHandler(QStringLiteral("kvx-browser.desktop"),
        QStringLiteral("x-scheme-handler/http;x-scheme-handler/https"), QStringLiteral("%u"));
    ASSERT_TRUE(shell.isAnyBrowser());
    const QString url = QStringLiteral("http://127.0.0.1:9/a%20b?x=1&y=$(id);z");

    ASSERT_TRUE(shell.openUrl(url));

    const QList<LaunchRecord> records = LaunchRecord::waitFor(record);
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records.first().argv.mid(1), QStringList{url});
}

// The browser lookup, over files of the test's own.
struct BrowserCase {
    const char* name;
    const char* mimeapps;        // written to $XDG_CONFIG_HOME/mimeapps.list, if any
    const char* desktopMimeapps; // to $XDG_CONFIG_HOME/kvx-mimeapps.list, if any
    const char* cache;           // to $XDG_DATA_HOME/applications/mimeinfo.cache, if any
    const char* browserVariable;
    const char* expected; // "recorder", "" or the program's path
};

class DefaultBrowserCases : public ::testing::TestWithParam<BrowserCase> { };

TEST_P(DefaultBrowserCases, FindsTheProgramTheDesktopNames)
{
    ensureTestApplication<QCoreApplication>(); // for the stand-in's path
    const BrowserCase& c = GetParam();
    QTemporaryDir dir;
    const QString apps = dir.path() + QStringLiteral("/data/applications/");
    const QString exec = QStringLiteral("[Desktop Entry]\nType=Application\nExec=%1 %u\n");
    writeFile(apps + QStringLiteral("good.desktop"), exec.arg(LaunchRecord::program()).toUtf8());
    writeFile(apps + QStringLiteral("quoted.desktop"),
        exec.arg(QLatin1Char('"') + LaunchRecord::program() + QLatin1Char('"')).toUtf8());
    writeFile(apps + QStringLiteral("gone.desktop"), exec.arg(dir.path() + QStringLiteral("/no-such-browser")).toUtf8());
    if (*c.mimeapps)
        writeFile(dir.path() + QStringLiteral("/config/mimeapps.list"), c.mimeapps);
    if (*c.desktopMimeapps)
        writeFile(dir.path() + QStringLiteral("/config/kvx-mimeapps.list"), c.desktopMimeapps);
    if (*c.cache)
        writeFile(apps + QStringLiteral("mimeinfo.cache"), c.cache);

    QProcessEnvironment env;
    env.insert(QStringLiteral("HOME"), dir.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.path() + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_DATA_DIRS"), dir.path() + QStringLiteral("/none"));
    env.insert(QStringLiteral("XDG_CONFIG_DIRS"), dir.path() + QStringLiteral("/none"));
    env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("KVX"));
    env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    if (*c.browserVariable)
        env.insert(QStringLiteral("BROWSER"), QString::fromUtf8(c.browserVariable).arg(LaunchRecord::program()));

    const QString expected = QString::fromUtf8(c.expected) == QStringLiteral("recorder") ? LaunchRecord::program()
                                                                                       : QString::fromUtf8(c.expected);
    EXPECT_EQ(DefaultBrowser(env).program(), expected);
}

INSTANTIATE_TEST_SUITE_P(Table, DefaultBrowserCases,
    ::testing::Values(BrowserCase{"NothingNamed", "", "", "", "", ""},
        BrowserCase{"DefaultForHttp", "[Default Applications]\nx-scheme-handler/http=good.desktop\n", "", "", "", "recorder"},
        BrowserCase{"QuotedExec", "[Default Applications]\nx-scheme-handler/https=quoted.desktop\n", "", "", "", "recorder"},
        BrowserCase{"FirstExistingOfAList",
            "[Default Applications]\nx-scheme-handler/http=missing.desktop;gone.desktop;good.desktop;\n", "", "", "",
            "recorder"},
        BrowserCase{"ProgramMissing", "[Default Applications]\nx-scheme-handler/http=gone.desktop\n", "", "", "", ""},
        BrowserCase{"OnlyAddedNotDefault", "[Added Associations]\nx-scheme-handler/http=good.desktop\n", "", "", "", ""},
        BrowserCase{"DesktopListFirst", "[Default Applications]\nx-scheme-handler/http=gone.desktop\n",
            "[Default Applications]\nx-scheme-handler/http=good.desktop\n", "", "", "recorder"},
        BrowserCase{"FromTheCache", "", "", "[MIME Cache]\nx-scheme-handler/http=good.desktop;\n", "", "recorder"},
        BrowserCase{"BrowserVariable", "", "", "", "no-such-browser:%1 --new-window", "recorder"},
        BrowserCase{"BrowserVariableMissing", "", "", "", "no-such-browser:%1-not", ""}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
