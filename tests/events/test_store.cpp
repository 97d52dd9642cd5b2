#include "events/EvFile.h"
#include "events/EvTable.h"
#include "events/EventStore.h"
#include "tests/common/FileContents.h"
#include "tests/events/QtPrinters.h"
#include "tests/events/TableFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using namespace tablefixture;

namespace {

// Collects the warnings a piece of code sends to standard error.
class WarningCatcher {
public:
    WarningCatcher() { s_warnings.clear(); m_previous = qInstallMessageHandler(&WarningCatcher::handle); }
    ~WarningCatcher() { qInstallMessageHandler(m_previous); }
    static QStringList& warnings() { return s_warnings; }

private:
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        if (type == QtWarningMsg)
            s_warnings.append(text);
    }
    static inline QStringList s_warnings;
    QtMessageHandler m_previous;
};

// Files larger than the limit cannot be written while it is in force: the
// way to make a save fail half-way, even for root.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limited = m_old;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old {};
    void (*m_oldHandler)(int) = nullptr;
};

class Store : public ::testing::Test {
protected:
    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }
    QTemporaryDir dir;
    EvTable table;
    EventStore store { table, dir.path() };
};

TEST_F(Store, SavedEventsLoadBackInTheSameOrder)
{
    EXPECT_EQ(store.eventFilePath(), path("kalvex.dat"));
    EXPECT_EQ(store.snapshotFilePath(), path("kb.dat"));
    addEvent(table, "same", QDate(2024, 1, 1));
    addEvent(table, "same", QDate(2024, 1, 2));
    addEvent(table, "other", QDate(2023, 1, 1));
    ASSERT_TRUE(store.SaveEvents());
    EXPECT_FALSE(QFile::exists(path("kb.dat")));

    EvTable loaded;
    EventStore loader(loaded, dir.path());
    ASSERT_TRUE(loader.LoadEvents());
    ASSERT_EQ(loaded.recordCount(), 3);
    // Equal names keep the order in which they were added, across the file.
    EXPECT_EQ(loaded.recordAt(1).asDate(EvField::EvDate), QDate(2024, 1, 1));
    EXPECT_EQ(loaded.recordAt(2).asDate(EvField::EvDate), QDate(2024, 1, 2));
}

TEST_F(Store, SavePostsTheRecordBeingEdited)
{
    addEvent(table, "before");
    table.first();
    ASSERT_TRUE(table.edit());
    table.setString(EvField::EvName, "after");
    ASSERT_TRUE(store.SaveEvents());
    EXPECT_EQ(table.state(), EvTable::State::Browse);
    EXPECT_EQ(table.recordAt(0).text(EvField::EvName), "after");

    EvTable loaded;
    ASSERT_TRUE(EventStore(loaded, dir.path()).LoadEvents());
    EXPECT_EQ(names(loaded), std::vector<QString>({"after"}));
}

TEST_F(Store, FirstRunWithoutAFileKeepsTheTable)
{
    addEvent(table, "kept");
    WarningCatcher catcher;
    EXPECT_FALSE(store.LoadEvents());
    EXPECT_EQ(names(table), std::vector<QString>({"kept"}));
    EXPECT_TRUE(catcher.warnings().isEmpty()); // a first run is not a fault
}

TEST_F(Store, DamagedFileLoadsAsNoEvents)
{
    addEvent(table, "x");
    ASSERT_TRUE(store.SaveEvents());
    QByteArray bytes = contents(path("kalvex.dat"));
    ASSERT_TRUE(put(path("kalvex.dat"), bytes.left(bytes.size() - 3)));
    WarningCatcher catcher;
    EXPECT_FALSE(store.LoadEvents());
    EXPECT_TRUE(table.isEmpty());
    EXPECT_EQ(catcher.warnings().size(), 1);
}

TEST_F(Store, CancelledEditingRestoresTheSnapshot)
{
    const quint64 one = addEvent(table, "one");
    const quint64 two = addEvent(table, "two");
    ASSERT_TRUE(store.SaveEvents());
    const QByteArray eventFile = contents(path("kalvex.dat"));
    ASSERT_TRUE(store.SaveEventsSnapshot());

    // Two events added, one changed and one removed in the dialog, then
    // Cancel.
    const quint64 three = addEvent(table, "three");
    addEvent(table, "four");
    table.locateId(two);
    table.deleteRecord();
    table.first();
    table.edit();
    table.setString(EvField::EvName, "changed");
    EXPECT_EQ(store.RestoreEventsSnapshot(), 2);
    EXPECT_EQ(names(table), std::vector<QString>({"one", "two"}));
    EXPECT_EQ(table.state(), EvTable::State::Browse);
    EXPECT_EQ(contents(path("kalvex.dat")), eventFile);

    // The records come back as themselves: what was done to a record while
    // the dialog was open can be found and done again.
    EXPECT_EQ(table.idAt(0), one);
    EXPECT_EQ(table.idAt(1), two);
    EXPECT_EQ(table.positionOf(three), -1);
    EXPECT_GT(addEvent(table, "five"), three) << "identities are not given out twice";
}

TEST_F(Store, RestoreWithoutAUsableSnapshotKeepsTheEdits)
{
    addEvent(table, "edited");
    addEvent(table, "added");
    EXPECT_EQ(store.RestoreEventsSnapshot(), 2);
    EXPECT_EQ(names(table), std::vector<QString>({"added", "edited"}));

    ASSERT_TRUE(put(path("kb.dat"), "not an event file"));
    EXPECT_EQ(store.RestoreEventsSnapshot(), 2);
    EXPECT_EQ(names(table), std::vector<QString>({"added", "edited"}));
}

TEST_F(Store, SnapshotHoldsTheTableAsItWasWhenTaken)
{
    addEvent(table, "a");
    ASSERT_TRUE(store.SaveEventsSnapshot());
    addEvent(table, "b"); // a wizard that appends after the snapshot
    EvRecordList snapshot;
    ASSERT_EQ(EvFile::read(path("kb.dat"), snapshot), EvFile::ReadStatus::Ok);
    ASSERT_EQ(snapshot.size(), 1u);
    EXPECT_EQ(snapshot[0].text(EvField::EvName), "a");
    EXPECT_FALSE(QFile::exists(path("kalvex.dat")));
}

TEST_F(Store, RestoreNeverBringsBackASnapshotOlderThanTheLastOpening)
{
    // kb.dat from an earlier run, and one from an earlier opening in this run.
    {
        EvTable earlier;
        addEvent(earlier, "from an earlier run");
        ASSERT_TRUE(EventStore(earlier, dir.path()).SaveEventsSnapshot());
    }
    EXPECT_EQ(store.RestoreEventsSnapshot(), 0); // nothing taken by this store yet
    addEvent(table, "old");
    ASSERT_TRUE(store.SaveEventsSnapshot());
    const QByteArray older = contents(path("kb.dat"));

    // The next opening cannot write its snapshot (a full disk).
    table.append();
    table.setString(EvField::EvMMBody, QString(100000, QLatin1Char('b')));
    table.post();
    {
        FileSizeLimit limit(4096);
        EXPECT_FALSE(store.SaveEventsSnapshot());
    }
    EXPECT_EQ(contents(path("kb.dat")), older);
    addEvent(table, "added in the dialog");
    WarningCatcher catcher;
    EXPECT_EQ(store.RestoreEventsSnapshot(), 3); // Cancel keeps the table as it is
    EXPECT_EQ(catcher.warnings().size(), 1);

    // A later opening whose snapshot is written restores it again.
    ASSERT_TRUE(store.SaveEventsSnapshot());
    addEvent(table, "undone");
    EXPECT_EQ(store.RestoreEventsSnapshot(), 3);
}

TEST_F(Store, SaveIntoAFolderThatCannotBeWrittenDoesNothingQuietly)
{
    // The folder's path leads through a regular file.
    ASSERT_TRUE(put(path("blocker"), "x"));
    EventStore blocked(table, path("blocker/sub"));
    addEvent(table, "in memory");
    WarningCatcher catcher;
    EXPECT_FALSE(blocked.SaveEvents());
    EXPECT_FALSE(blocked.SaveEventsSnapshot());
    EXPECT_EQ(names(table), std::vector<QString>({"in memory"}));
    ASSERT_EQ(catcher.warnings().size(), 2);
    EXPECT_TRUE(catcher.warnings().at(0).contains("kalvex.dat"));

    // The folder itself replaced by a file.
    EventStore replaced(table, path("blocker"));
    EXPECT_FALSE(replaced.SaveEvents());
    EXPECT_EQ(contents(path("blocker")), "x");
}

TEST_F(Store, FailedSaveLeavesThePreviousFileWhole)
{
    addEvent(table, "small");
    ASSERT_TRUE(store.SaveEvents());
    const QByteArray previous = contents(path("kalvex.dat"));
    table.append();
    table.setString(EvField::EvMMBody, QString(100000, QLatin1Char('b')));
    table.post();
    {
        FileSizeLimit limit(4096);
        WarningCatcher catcher;
        EXPECT_FALSE(store.SaveEvents());
        EXPECT_EQ(catcher.warnings().size(), 1);
    }
    EXPECT_EQ(contents(path("kalvex.dat")), previous);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"kalvex.dat"}));
    EXPECT_EQ(table.recordCount(), 2);
    // Once writing works again the whole table is saved.
    ASSERT_TRUE(store.SaveEvents());
    EvTable loaded;
    ASSERT_TRUE(EventStore(loaded, dir.path()).LoadEvents());
    EXPECT_EQ(loaded.recordCount(), 2);
}

} // namespace

namespace {

// A run without a usable event folder (its data folder could not be made):
// nothing is read or written anywhere, not even in the working folder, and
// nothing more is said than the program said at start-up.
TEST_F(Store, WithoutAFolderNothingIsReadOrWritten)
{
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    ASSERT_TRUE(put(path("kalvex.dat"), contents(path("none")))); // an empty file in the working folder
    EventStore nowhere(table, QString());
    addEvent(table, "in memory");
    {
        WarningCatcher catcher;
        EXPECT_FALSE(nowhere.LoadEvents());
        EXPECT_FALSE(nowhere.SaveEvents());
        EXPECT_FALSE(nowhere.SaveEventsSnapshot());
        EXPECT_EQ(nowhere.RestoreEventsSnapshot(), 1);
        EXPECT_TRUE(catcher.warnings().isEmpty()) << qPrintable(catcher.warnings().join('\n'));
    }
    QDir::setCurrent(previous);
    EXPECT_EQ(names(table), std::vector<QString>({"in memory"}));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"kalvex.dat"}));
    EXPECT_TRUE(contents(path("kalvex.dat")).isEmpty());
}

} // namespace
