// The single-instance lock and the termination signals, on the real kernel.
#include "platform/SingleInstance.h"
#include "platform/TerminationSignals.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>
#include <functional>
#include <pwd.h>
#include <unistd.h>
#include <sys/stat.h>

namespace {

// Points XDG_RUNTIME_DIR somewhere for the length of one test.
class RuntimeDirGuard {
public:
    explicit RuntimeDirGuard(const QByteArray& value)
        : m_old(qgetenv("XDG_RUNTIME_DIR")), m_hadOld(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"))
    {
        qputenv("XDG_RUNTIME_DIR", value);
    }
    ~RuntimeDirGuard()
    {
        if (m_hadOld)
            qputenv("XDG_RUNTIME_DIR", m_old);
        else
            qunsetenv("XDG_RUNTIME_DIR");
    }

private:
    QByteArray m_old;
    bool m_hadOld;
};

QByteArray privateDir(const QTemporaryDir& dir)
{
    ::chmod(QFile::encodeName(dir.path()).constData(), 0700);
    return QFile::encodeName(dir.path());
}

TEST(SingleInstance, SecondHolderIsRefusedUntilTheFirstLetsGo)
{
    QTemporaryDir dir;
    RuntimeDirGuard guard(privateDir(dir));

    SingleInstance first(QStringLiteral("KALVEX_MUTEX"));
    SingleInstance second(QStringLiteral("KALVEX_MUTEX"));
    SingleInstance other(QStringLiteral("OTHER_LOCK"));
    ASSERT_TRUE(first.tryAcquire());
    EXPECT_EQ(first.lockPath(), dir.path() + QStringLiteral("/KALVEX_MUTEX.lock"));
    EXPECT_FALSE(second.tryAcquire());
    EXPECT_TRUE(other.tryAcquire()) << "locks of other names are independent";

    first.release();
    EXPECT_TRUE(second.tryAcquire());
    EXPECT_FALSE(first.tryAcquire());
}

TEST(SingleInstance, LockDiesWithItsHolder)
{
    QTemporaryDir dir;
    RuntimeDirGuard guard(privateDir(dir));
    {
        SingleInstance gone(QStringLiteral("KALVEX_MUTEX"));
        ASSERT_TRUE(gone.tryAcquire());
    }
    SingleInstance next(QStringLiteral("KALVEX_MUTEX"));
    EXPECT_TRUE(next.tryAcquire());
}

TEST(SingleInstance, UnusableRuntimeFolderFallsBackToAPrivateTmpFolder)
{
    // A runtime folder that others may write is not trusted.
    QTemporaryDir open;
    ::chmod(QFile::encodeName(open.path()).constData(), 0777);
    for (const QByteArray& value : {QByteArray(), QByteArray("/nonexistent/run"), QFile::encodeName(open.path())}) {
        RuntimeDirGuard guard(value);
        const QString folder = SingleInstance::lockFolder();
        EXPECT_EQ(folder, QStringLiteral("/tmp/kalvex-%1").arg(getuid())) << value.constData();
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
}

TEST(SingleInstance, ASharedFolderThatIsNotOursFallsBackToTheCacheFolder)
{
    // What a stranger, or a careless umask, may have left in our place.
    const struct {
        const char* name;
        std::function<bool(const QString&)> make; // false: not possible here
    } cases[] = {
        {"another user's folder",
            [](const QString& path) {
                const passwd* nobody = ::getpwnam("nobody");
                return ::geteuid() == 0 && nobody && QDir().mkdir(path)
                    && ::chown(QFile::encodeName(path).constData(), nobody->pw_uid, nobody->pw_gid) == 0;
            }},
        {"a folder open to others",
            [](const QString& path) {
                return QDir().mkdir(path) && ::chmod(QFile::encodeName(path).constData(), 0777) == 0;
            }},
        {"a link to a folder", [](const QString& path) { return QFile::link(QStringLiteral("/"), path); }},
        {"a file", [](const QString& path) { QFile f(path); return f.open(QIODevice::WriteOnly); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        const QString shared = root.filePath(QStringLiteral("kalvex-%1").arg(::getuid()));
        if (!c.make(shared))
            continue; // another user's folder can only be made by root
        const QString cache = root.filePath(QStringLiteral("cache/kalvex/lock"));
        QStringList why;
        EXPECT_EQ(SingleInstance::chooseLockFolder(QByteArray(), root.path(), cache, &why), cache);
        ASSERT_EQ(why.size(), 1);
        EXPECT_TRUE(why[0].startsWith(shared)) << qPrintable(why[0]);
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(cache).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);

        // Our own private folder there is used without a word.
        why.clear();
        EXPECT_EQ(SingleInstance::chooseLockFolder(QByteArray(), root.filePath(QStringLiteral("cache")), cache, &why),
            root.filePath(QStringLiteral("cache/kalvex-%1").arg(::getuid())));
        EXPECT_TRUE(why.isEmpty());
    }
}

TEST(SingleInstance, TellsALockHeldByAnotherCopyFromNoLockAtAll)
{
    QTemporaryDir dir;
    RuntimeDirGuard guard(privateDir(dir));
    SingleInstance first(QStringLiteral("KALVEX_MUTEX"));
    SingleInstance second(QStringLiteral("KALVEX_MUTEX"));
    ASSERT_EQ(first.acquire(), SingleInstance::Outcome::Acquired);
    EXPECT_EQ(second.acquire(), SingleInstance::Outcome::HeldByAnother);

    // A link in the lock file's place is never followed.
    ASSERT_TRUE(QFile::link(QStringLiteral("/etc/passwd"), dir.filePath(QStringLiteral("BROKEN.lock"))));
    SingleInstance broken(QStringLiteral("BROKEN"));
    EXPECT_EQ(broken.acquire(), SingleInstance::Outcome::Failed);
    EXPECT_TRUE(broken.errorString().contains(QStringLiteral("BROKEN.lock"))) << qPrintable(broken.errorString());
}

TEST(TerminationSignals, EachSignalArrivesInTheEventLoop)
{
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    TerminationSignals termination;
    ASSERT_TRUE(termination.isInstalled());
    std::vector<int> received;
    QObject::connect(&termination, &TerminationSignals::terminationRequested, [&](int s) { received.push_back(s); });

    for (int s : {SIGTERM, SIGINT, SIGHUP})
        ::raise(s); // the process survives: the handler only notes the signal
    QDeadlineTimer deadline(5000);
    while (received.size() < 3 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(received, (std::vector<int>{SIGTERM, SIGINT, SIGHUP}));
}

} // namespace
