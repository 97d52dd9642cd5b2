// The program as installed by `cmake --install` into a temporary DESTDIR:
// the files and their modes, the desktop entries and metainfo as the
// desktop's own validators see them, and the installed programs run by a
// user with a home of their own.
#include "tests/app/InstalledTree.h"
#include "tests/app/KalvexProcess.h"
#include "tests/common/OrdinaryUser.h"
#include "tests/common/TestApplication.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kAppId = QStringLiteral("org.kalvex.Kalvex");

using ordinaryuser::isRoot;

int modeOf(const QString& path)
{
    struct stat st {};
    return lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

ToolRun runTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    ToolRun r;
    r.finished = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit;
    r.exitCode = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

bool stops(QProcess* p)
{
    return KalvexProcess::stop(p) && p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0;
}

// Installing takes a while, so the tests that only run what was installed
// share one /usr/local tree, made by the first that asks for it (ctest runs
// each test alone, so one that never asks installs nothing extra). Each
// gives back what it changed there: the folder modes (ReadOnlyFolder) and
// any event file left beside the program (TearDown, also after a failed
// assertion).
class Install : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureTestApplication<QGuiApplication>(); }
    static void TearDownTestSuite() { s_usrLocal.reset(); }
    void TearDown() override
    {
        if (!s_usrLocal)
            return;
        for (const char* name : {"kalvex.dat", "kb.dat"})
            QFile::remove(s_usrLocal->binDir() + QLatin1Char('/') + QLatin1String(name));
    }

    static const InstalledTree& usrLocal()
    {
        if (!s_usrLocal)
            s_usrLocal = std::make_unique<InstalledTree>(QStringLiteral("/usr/local"));
        return *s_usrLocal;
    }

private:
    static inline std::unique_ptr<InstalledTree> s_usrLocal;
};

// Every file, its mode, and what a desktop makes of the entries, for the
// usual prefix and for one with a space, where the entries must name the
// program by its quoted full path.
TEST_F(Install, PutsEveryFileInPlaceWithItsMode)
{
    const struct {
        QString prefix;
        QByteArray exec;
        QByteArray tryExec; // the autostart entry's: it is left alone once the program is removed
    } cases[] = {
        {QStringLiteral("/usr/local"), "Exec=kalvex\n", "TryExec=kalvex\n"},
        {QStringLiteral("/opt/Kalvex Test"), "Exec=\"/opt/Kalvex Test/bin/kalvex\"\n",
            "TryExec=/opt/Kalvex Test/bin/kalvex\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.prefix));
        InstalledTree tree(c.prefix);
        ASSERT_TRUE(tree.isValid()) << qPrintable(tree.log());

        QStringList expected{QStringLiteral("bin/kalvex"), QStringLiteral("bin/kvxdat")};
        QStringList data{QStringLiteral("share/applications/") + kAppId + QStringLiteral(".desktop"),
                         QStringLiteral(KALVEX_AUTOSTART_DIR "/") + kAppId + QStringLiteral(".desktop"),
                         QStringLiteral("share/metainfo/") + kAppId + QStringLiteral(".metainfo.xml"),
                         QStringLiteral("share/man/man1/kalvex.1.gz"),
                         QStringLiteral("share/man/man1/kvxdat.1.gz"),
                         QStringLiteral("share/kalvex/help/index.html"),
                         QStringLiteral("share/doc/kalvex/copyright"),
                         QStringLiteral("share/doc/kalvex/changelog.gz"),
                         QStringLiteral("share/dbus-1/interfaces/org.kalvex.Kalvex1.xml"),
                         QStringLiteral("share/icons/hicolor/scalable/apps/org.kalvex.Kalvex.svg"),
                         QStringLiteral("share/icons/hicolor/scalable/apps/org.kalvex.Kalvex-disabled.svg")};
        const int sizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
        const QString iconNames[] = {kAppId, kAppId + QStringLiteral("-disabled")};
        for (int size : sizes) {
            for (const QString& name : iconNames)
                data.append(QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(name));
        }
        for (const QString& file : expected)
            EXPECT_EQ(modeOf(tree.path(file)), 0755) << qPrintable(file);
        for (const QString& file : data)
            EXPECT_EQ(modeOf(tree.path(file)), 0644) << qPrintable(file);
        QDirIterator all(tree.destDir(), QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (all.hasNext()) {
            const QString dir = all.next();
            EXPECT_EQ(modeOf(dir), 0755) << qPrintable(dir);
        }

        for (int size : sizes) {
            for (const QString& name : iconNames) {
                const QImage icon(tree.path(QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(name)));
                EXPECT_EQ(icon.size(), QSize(size, size)) << qPrintable(name);
            }
        }
        EXPECT_TRUE(readAll(tree.path(QStringLiteral("share/kalvex/help/index.html"))).contains("<h1>Kalvex! Help</h1>"));

        const QString menuEntry = tree.path(data.at(0));
        const QString autostartEntry = tree.path(data.at(1));
        const QString metainfo = tree.path(data.at(2));
        for (const QString& entry : {menuEntry, autostartEntry}) {
            const QByteArray text = readAll(entry);
            EXPECT_TRUE(text.contains(c.exec)) << text.constData();
            EXPECT_TRUE(text.contains("Icon=org.kalvex.Kalvex\n"));
            EXPECT_TRUE(text.contains("StartupNotify=false\n"));
            const ToolRun valid = runTool(QStringLiteral("desktop-file-validate"), {entry});
            EXPECT_TRUE(valid.finished && valid.exitCode == 0) << valid.out.constData() << valid.err.constData();
        }
        EXPECT_TRUE(readAll(menuEntry).contains("Categories=Office;Calendar;\n"));
        EXPECT_TRUE(readAll(autostartEntry).contains(c.tryExec)) << readAll(autostartEntry).constData();
        const ToolRun appstream = runTool(QStringLiteral("appstreamcli"), {QStringLiteral("validate"), QStringLiteral("--no-net"), metainfo});
        EXPECT_TRUE(appstream.finished && appstream.exitCode == 0) << appstream.out.constData() << appstream.err.constData();

        // Nothing is left unfilled in the generated files.
        for (const QString& page : {QStringLiteral("kalvex.1.gz"), QStringLiteral("kvxdat.1.gz")}) {
            const ToolRun text = runTool(QStringLiteral("gzip"), {QStringLiteral("-dc"), tree.path(QStringLiteral("share/man/man1/") + page)});
            ASSERT_TRUE(text.finished && text.exitCode == 0) << qPrintable(page);
            EXPECT_TRUE(text.out.startsWith(".TH ")) << qPrintable(page);
            EXPECT_FALSE(text.out.contains('@')) << qPrintable(page);
        }
        for (const QString& file : {menuEntry, autostartEntry, metainfo})
            EXPECT_FALSE(readAll(file).contains('@')) << qPrintable(file);

        // The installed copy runs from a folder whose name has a space.
        const ToolRun version = runTool(tree.path(QStringLiteral("bin/kalvex")), {QStringLiteral("--version")});
        EXPECT_TRUE(version.finished && version.exitCode == 0);
        EXPECT_EQ(version.out.toStdString(), "Kalvex! " KALVEX_VERSION "\n");
    }
}

struct Event {
    QString name;
    QDateTime due;
};

QByteArray eventsJson(const std::vector<Event>& events)
{
    QJsonArray array;
    for (const Event& e : events)
        array.append(QJsonObject{{"EvName", e.name}, {"EvDate", e.due.date().toString(Qt::ISODate)},
                                 {"EvTime", e.due.time().toString(QStringLiteral("HH:mm:ss"))}, {"EvType", 0},
                                 {"EvDelete", true}});
    return QJsonDocument(array).toJson();
}

// Event names in a file, or "unreadable".
QStringList eventNames(TestUser& user, const QString& kvxdat, const QString& file)
{
    const ToolRun dump = user.run(kvxdat, {QStringLiteral("dump"), file});
    if (!dump.finished || dump.exitCode != 0)
        return {QStringLiteral("unreadable")};
    QStringList names;
    for (const QJsonValue& v : QJsonDocument::fromJson(dump.out).array())
        names.append(v.toObject().value(QStringLiteral("EvName")).toString());
    return names;
}

// Makes the program folder one its user cannot write, for as long as it
// lives. Root runs the program as another user instead, for whom the
// folder, which belongs to root, is out of reach already.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(QString folder)
        : m_folder(std::move(folder))
    {
        if (!isRoot())
            chmod(QFile::encodeName(m_folder).constData(), 0555);
    }
    ~ReadOnlyFolder() { chmod(QFile::encodeName(m_folder).constData(), 0755); }

private:
    QString m_folder;
};

// The installed program keeps its events where `kvxdat where` says: beside
// itself in a folder of the user's own, else in the user's data folder,
// made private. Each run saves what fired and the next run loads it.
TEST_F(Install, EventsLiveBesideTheProgramOnlyWhenItsFolderIsTheUsers)
{
    const InstalledTree& tree = usrLocal();
    ASSERT_TRUE(tree.isValid()) << qPrintable(tree.log());
    const QString kalvex = tree.path(QStringLiteral("bin/kalvex"));
    const QString kvxdat = tree.path(QStringLiteral("bin/kvxdat"));

    for (const bool readOnly : {true, false}) {
        SCOPED_TRACE(readOnly ? "read-only program folder" : "writable program folder");
        std::optional<ReadOnlyFolder> guard;
        if (readOnly)
            guard.emplace(tree.binDir());
        TestUser user(readOnly);
        ASSERT_TRUE(user.isValid());
        const QString dataFolder = user.home() + QStringLiteral("/.local/share/kalvex");
        const QString expected = readOnly ? dataFolder : tree.binDir();

        const ToolRun where = user.run(kvxdat, {QStringLiteral("where")});
        ASSERT_TRUE(where.finished && where.exitCode == 0) << where.err.constData();
        EXPECT_EQ(where.out.toStdString(), expected.toStdString() + '\n');

        // The first start makes the data folder when it needs one.
        QProcess* first = user.start(kalvex);
        ASSERT_FALSE(KalvexProcess::finishes(first, 1500)) << first->readAllStandardError().constData();
        ASSERT_TRUE(stops(first));
        EXPECT_EQ(QFileInfo::exists(dataFolder), readOnly);
        if (readOnly) {
            EXPECT_EQ(modeOf(dataFolder), 0700);
        }

        const QString eventFile = expected + QStringLiteral("/kalvex.dat");
        const QDateTime now = QDateTime::currentDateTime();
        const ToolRun write = user.run(kvxdat, {QStringLiteral("write"), eventFile},
                                       eventsJson({{QStringLiteral("early"), now.addSecs(4)}, {QStringLiteral("late"), now.addSecs(10)}}));
        ASSERT_TRUE(write.finished && write.exitCode == 0) << write.err.constData();

        // A run fires the early event and saves the table without it...
        QProcess* second = user.start(kalvex);
        EXPECT_TRUE(KalvexProcess::waitFor([&] { return eventNames(user, kvxdat, eventFile) == QStringList{"late"}; }))
            << qPrintable(eventNames(user, kvxdat, eventFile).join(',')) << second->readAllStandardError().constData();
        ASSERT_TRUE(stops(second));
        // ...and the next run loads that file and fires the late one.
        QProcess* third = user.start(kalvex);
        EXPECT_TRUE(KalvexProcess::waitFor([&] { return eventNames(user, kvxdat, eventFile).isEmpty(); }))
            << qPrintable(eventNames(user, kvxdat, eventFile).join(',')) << third->readAllStandardError().constData();
        ASSERT_TRUE(stops(third));

        if (readOnly) {
            EXPECT_EQ(QDir(tree.binDir()).entryList(QDir::Files), QStringList({"kalvex", "kvxdat"}));
        }
        QFile::remove(tree.binDir() + QStringLiteral("/kalvex.dat"));
    }
}

// Without a data folder the program still runs, says why once, and writes
// no event file anywhere.
TEST_F(Install, DataFolderThatCannotBeMadeLeavesTheProgramRunningWithoutEvents)
{
    const InstalledTree& tree = usrLocal();
    ASSERT_TRUE(tree.isValid()) << qPrintable(tree.log());
    ReadOnlyFolder guard(tree.binDir());
    TestUser user(true);
    ASSERT_TRUE(user.isValid());
    const QString blocker = user.home() + QStringLiteral("/data");
    {
        QFile f(blocker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a folder");
    }
    ordinaryuser::own(blocker);
    user.environment().insert(QStringLiteral("XDG_DATA_HOME"), blocker);

    QProcess* p = user.start(tree.path(QStringLiteral("bin/kalvex")));
    ASSERT_FALSE(KalvexProcess::finishes(p, 2000)) << p->readAllStandardError().constData();
    ASSERT_TRUE(stops(p));
    const QByteArray err = p->readAllStandardError();
    EXPECT_EQ(err.count("cannot keep events in " + blocker.toUtf8() + "/kalvex"), 1) << err.constData();
    EXPECT_EQ(readAll(blocker), "not a folder");
    for (const QString& root : {user.home(), tree.destDir()}) {
        QDirIterator files(root, {QStringLiteral("kalvex.dat"), QStringLiteral("kb.dat")}, QDir::Files, QDirIterator::Subdirectories);
        EXPECT_FALSE(files.hasNext()) << qPrintable(files.next());
    }
}

TEST_F(Install, HelpAndVersionAnswerWhileAnotherCopyHoldsTheLock)
{
    const InstalledTree& tree = usrLocal();
    ASSERT_TRUE(tree.isValid()) << qPrintable(tree.log());
    const QString kalvex = tree.path(QStringLiteral("bin/kalvex"));
    TestUser user(false);
    ASSERT_TRUE(user.isValid());
    QProcess* running = user.start(kalvex);
    ASSERT_FALSE(KalvexProcess::finishes(running, 1500)) << running->readAllStandardError().constData();

    const ToolRun version = user.run(kalvex, {QStringLiteral("--version")});
    EXPECT_TRUE(version.finished && version.exitCode == 0);
    EXPECT_EQ(version.out.toStdString(), "Kalvex! " KALVEX_VERSION "\n");
    const ToolRun help = user.run(kalvex, {QStringLiteral("--help"), QStringLiteral("--ignored-option")});
    EXPECT_TRUE(help.finished && help.exitCode == 0);
    EXPECT_TRUE(help.out.contains("Usage: ") && help.out.contains("--version")) << help.out.constData();
    // Without either, a second copy still leaves at once and quietly.
    const ToolRun second = user.run(kalvex, {QStringLiteral("--ignored-option")});
    EXPECT_TRUE(second.finished && second.exitCode == 0 && second.out.isEmpty() && second.err.isEmpty());

    EXPECT_EQ(running->state(), QProcess::Running);
    ASSERT_TRUE(stops(running));
}

// A folder that looks writable but lies on a file system mounted read-only:
// the events go to the data folder. The mount is made in a private mount
// namespace of a user namespace, so the machine sees nothing of it.
TEST_F(Install, ProgramFolderOnAReadOnlyFileSystemIsNotUsed)
{
    const ToolRun probe = runTool(QStringLiteral("unshare"), {QStringLiteral("-Urm"), QStringLiteral("true")});
    if (!probe.finished || probe.exitCode != 0)
        GTEST_SKIP() << "no user namespaces here: " << probe.err.constData();
    const InstalledTree& tree = usrLocal();
    ASSERT_TRUE(tree.isValid()) << qPrintable(tree.log());
    TestUser user(false);
    ASSERT_TRUE(user.isValid());

    // The folder's mode still lets its owner write; the mount does not.
    const QString script = QStringLiteral(
        "mount --bind \"$1\" \"$1\" && mount -o remount,bind,ro \"$1\" && ! touch \"$1/probe\" 2>/dev/null "
        "&& exec \"$1/kvxdat\" where");
    const ToolRun where = user.run(QStringLiteral("unshare"),
                                   {QStringLiteral("-Urm"), QStringLiteral("sh"), QStringLiteral("-c"), script,
                                    QStringLiteral("sh"), tree.binDir()});
    ASSERT_TRUE(where.finished && where.exitCode == 0) << where.err.constData();
    EXPECT_EQ(where.out.toStdString(), user.home().toStdString() + "/.local/share/kalvex\n");
    // Outside the namespace the same folder is the user's and writable.
    EXPECT_EQ(user.run(tree.path(QStringLiteral("bin/kvxdat")), {QStringLiteral("where")}).out.toStdString(), tree.binDir().toStdString() + '\n');
}

} // namespace
