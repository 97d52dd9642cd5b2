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
#include <unistd.h>
#include <sys/stat.h>

namespace {

// The files a copy uses, each in a folder of the test's own.
struct Files {
    QString hive;
    QString events;
    QStringList list() const { return {hive, events}; }
};

Files filesIn(const QTemporaryDir& dir, const QString& config = QStringLiteral("config"),
    const QString& data = QStringLiteral("data"))
{
    return {dir.filePath(config + QStringLiteral("/kalvex/registry.reg")),
        dir.filePath(data + QStringLiteral("/kalvex/kalvex.dat"))};
}

// Which second copies may run beside a first: only one whose files are
// really other files, however their folders are spelt.
TEST(SingleInstance, OneCopyPerSetOfFilesHoweverTheyAreReached)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("config/kalvex")));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("data/kalvex")));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("config")), dir.filePath(QStringLiteral("config-link"))));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("data")), dir.filePath(QStringLiteral("data-link"))));
    // The hive itself a link to the first copy's, from a folder of its own.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("linked-hive/kalvex")));
    QFile hive(filesIn(dir).hive);
    ASSERT_TRUE(hive.open(QIODevice::WriteOnly));
    hive.close();
    ASSERT_TRUE(QFile::link(filesIn(dir).hive, dir.filePath(QStringLiteral("linked-hive/kalvex/registry.reg"))));

    const struct {
        const char* name;
        Files second;
        bool runs;
    } cases[] = {
        {"the same files", filesIn(dir), false},
        {"the same files through linked folders",
            filesIn(dir, QStringLiteral("config-link"), QStringLiteral("data-link")), false},
        {"the same folders spelt with dots",
            filesIn(dir, QStringLiteral("config/../config/."), QStringLiteral("./data")), false},
        {"the same hive, events of its own", filesIn(dir, QStringLiteral("config"), QStringLiteral("other-data")), false},
        {"its own hive, the same events", filesIn(dir, QStringLiteral("other-config"), QStringLiteral("data")), false},
        {"a hive that links to the first one's", filesIn(dir, QStringLiteral("linked-hive"), QStringLiteral("d2")), false},
        {"files of its own", filesIn(dir, QStringLiteral("c3"), QStringLiteral("d3")), true},
        {"files of its own, no events", {filesIn(dir, QStringLiteral("c4")).hive, QString()}, true},
    };
    SingleInstance first(filesIn(dir).list());
    ASSERT_EQ(first.acquire(), SingleInstance::Outcome::Acquired);
    EXPECT_TRUE(first.problems().isEmpty()) << qPrintable(first.problems().join(QLatin1Char('\n')));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SingleInstance second(c.second.list());
        EXPECT_EQ(second.acquire(), c.runs ? SingleInstance::Outcome::Acquired : SingleInstance::Outcome::HeldByAnother);
        EXPECT_EQ(second.isHeld(), c.runs);
    }

    // Refused copies held nothing back: with the first gone, each may run.
    first.release();
    SingleInstance next(filesIn(dir, QStringLiteral("config"), QStringLiteral("other-data")).list());
    EXPECT_TRUE(next.tryAcquire());
}

TEST(SingleInstance, LockDiesWithItsHolderAndLiesBesideEachFile)
{
    QTemporaryDir dir;
    const Files files = filesIn(dir);
    {
        SingleInstance gone(files.list());
        ASSERT_TRUE(gone.tryAcquire());
        for (const QString& file : files.list()) {
            struct stat st {};
            ASSERT_EQ(::lstat(QFile::encodeName(file + QStringLiteral(".lock")).constData(), &st), 0) << qPrintable(file);
            EXPECT_EQ(st.st_mode & 0777, 0600u);
            ASSERT_EQ(::lstat(QFile::encodeName(QFileInfo(file).absolutePath()).constData(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0700u) << "a folder the lock makes is private";
        }
        EXPECT_TRUE(gone.writeNote(":1.42"));
        EXPECT_EQ(SingleInstance::readNote(files.hive), QByteArray(":1.42"));
    }
    SingleInstance next(files.list());
    EXPECT_TRUE(next.tryAcquire());
    EXPECT_TRUE(SingleInstance::readNote(files.hive).isEmpty()) << "the note of a copy that ended names nobody";
}

// What cannot be locked cannot be used either: the start goes on and says
// why where the file is used, so that the user sees the settings error.
TEST(SingleInstance, AFileThatCannotBeLockedDoesNotStopTheStart)
{
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("config")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder would be
    blocker.close();
    const Files files = filesIn(dir);
    // A link in the lock file's place is never followed.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("data/kalvex")));
    ASSERT_TRUE(QFile::link(QStringLiteral("/etc/passwd"), files.events + QStringLiteral(".lock")));

    SingleInstance instance(files.list());
    EXPECT_EQ(instance.acquire(), SingleInstance::Outcome::Acquired);
    const QString problems = instance.problems().join(QLatin1Char('\n'));
    EXPECT_EQ(instance.problems().size(), 2) << qPrintable(problems);
    EXPECT_TRUE(problems.contains(files.events + QStringLiteral(".lock"))) << qPrintable(problems);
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
