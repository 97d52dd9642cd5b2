// The event store facing damaged, unreadable, oversized and odd files: what
// it cannot read it never destroys, and loading stays within its memory
// bound.
#include "events/EvFile.h"
#include "events/EvTable.h"
#include "events/EventStore.h"
#include "platform/SafeFile.h"
#include "tests/common/FileContents.h"
#include "tests/common/OrdinaryUser.h"
#include "tests/events/FileBuilder.h"
#include "tests/events/TableFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tablefixture;

namespace {

// Builds a valid event file of two records, "one" and "two", in the table's stored order; one test
// compares a file after its run with a fresh call, so each call must give the same bytes.
QByteArray twoEvents()
{
    EvTable table;
    addEvent(table, "one");
    addEvent(table, "two");
    return EvFileCodec::encode(table.recordsInStoredOrder());
}

// Writes a header, the row count, then count rows of the single value 0xFFFFFF, four bytes a row;
// the "empty rows" variant expects every row to load as an event, so 1000 rows give 1000 events.
QByteArray emptyRows(quint32 count)
{
    FileBuilder file;
    file.header().u32(count);
    for (quint32 i = 0; i < count; ++i)
        file.u32(0xFFFFFF);
    return file.bytes();
}

// Lists the copies a refused load leaves beside the event file, matched by the kalvex.dat.damaged-
// prefix; each refused file must leave exactly one and a loaded file none.
QStringList damagedCopies(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("kalvex.dat.damaged-*")}, QDir::Files);
}

// Growth of the resident set while work runs, at its peak, in bytes. Runs in
// a child process, so nothing else the tests did counts.
qint64 peakGrowth(const std::function<void()>& work)
{
    // The child measures and sends one qint64 through the pipe while the parent reads it and reaps
    // the child, so the work's allocations end with the child and never count against a later
    // measurement.
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        // Finds the line that starts with key in /proc/self/status and returns its first number in
        // KiB: for "VmRSS:   2048 kB" the key is cut off, the rest is trimmed and split on spaces,
        // giving 2048; a missing key gives -1.
        const auto statusKiB = [](const char* key) {
            QFile status(QStringLiteral("/proc/self/status"));
            status.open(QIODevice::ReadOnly);
            for (const QByteArray& line : status.readAll().split('\n')) {
                if (line.startsWith(key))
                    return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toLongLong();
            }
            return -1LL;
        };
        QFile reset(QStringLiteral("/proc/self/clear_refs")); // "5" restarts the peak from now
        if (reset.open(QIODevice::WriteOnly))
            reset.write("5");
        reset.close();
        // The resident size is read after the peak reset, so growth is the high-water mark minus
        // this starting size, turned from KiB into bytes: 2048 KiB before and 6144 KiB at the peak
        // give 4194304.
        const qint64 before = statusKiB("VmRSS:");
        work();
        const qint64 growth = (statusKiB("VmHWM:") - before) * 1024;
        // _exit skips atexit handlers and static destructors in the forked copy; the exit code
        // only tells whether all eight bytes went through the pipe.
        const bool sent = ::write(pipeEnds[1], &growth, sizeof(growth)) == sizeof(growth);
        ::_exit(sent ? 0 : 1);
    }
    ::close(pipeEnds[1]);
    qint64 growth = -1;
    // A failed fork or a short read leaves -1, which callers take as no measurement.
    if (child < 0 || ::read(pipeEnds[0], &growth, sizeof(growth)) != sizeof(growth))
        growth = -1;
    ::close(pipeEnds[0]);
    int status = 0;
    // Only a child that was actually started is waited for; a negative pid would make waitpid wait
    // for any child.
    if (child > 0)
        ::waitpid(child, &status, 0);
    return growth;
}

// One file to load: its bytes, the number of events a load must find, and whether it is given mode
// 0 before the run.
struct Variant {
    const char* name;
    QByteArray bytes;
    int loaded; // events the load finds; -1: the file is refused
    bool unreadable = false;
};

// For each variant an ordinary user loads the file and saves with one added event; the file must
// then read cleanly with the loaded events plus one, and a refused file must survive byte for byte
// as a single damaged copy.
TEST(StoreSafety, WhatCannotBeLoadedSurvivesTheNextSave)
{
    QByteArray newerVersion = twoEvents();
    // Byte 4 of a valid file is changed; the variant below expects that file refused as an
    // unsupported version.
    newerVersion[4] = 2;
    // The over-limit file is a valid one padded with kMaxFileSize zero bytes, so it exceeds the
    // limit by the size of the two events; the damaged-rows file gives its count of 65536 exactly
    // 65536 four-byte rows, so the count alone cannot reveal the damage.
    const Variant variants[] = {
        {"valid", twoEvents(), 2},
        {"one extra byte", twoEvents() + 'x', -1},
        {"unsupported version", newerVersion, -1},
        {"unreadable", twoEvents(), -1, true},
        {"row count beyond the file", FileBuilder().header().u32(0x7FFFFFFF).u32(0xFFFFFF).bytes(), -1},
        {"row count the bytes could hold, rows damaged",
            FileBuilder().header().u32(65536).raw(QByteArray(65536 * 4, '\xFF')).bytes(), -1},
        {"larger than the limit", twoEvents() + QByteArray(int(EvFile::kMaxFileSize), '\0'), -1},
        {"empty rows", emptyRows(1000), 1000},
    };
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.name);
        QTemporaryDir dir;
        const QString file = dir.filePath("kalvex.dat");
        ASSERT_TRUE(put(file, v.bytes));
        if (v.unreadable) {
            // Mode 0 stops reading only for a user who is not root, which is why the folder and
            // file are handed to the ordinary user and the load runs as that user.
            ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0), 0);
        }
        ASSERT_TRUE(ordinaryuser::own(dir.path()) && ordinaryuser::own(file));

        // Load, then save with one new event, as the program would.
        const QString folder = dir.path();
        const int loaded = v.loaded;
        // The load result and the record count are checked inside the run; a mismatch returns
        // false before the save, so a save only follows the expected loading outcome.
        EXPECT_TRUE(ordinaryuser::run([folder, loaded] {
            EvTable table;
            EventStore store(table, folder);
            const bool ok = store.LoadEvents();
            if (ok != (loaded >= 0) || table.recordCount() != std::max(loaded, 0))
                return false;
            addEvent(table, "new");
            return store.SaveEvents();
        }));

        EvRecordList now;
        ASSERT_EQ(EvFile::read(file, now), EvFile::ReadStatus::Ok);
        // A refused file counts as zero events, so the saved file holds only the new one; the
        // valid two-event file gives three.
        EXPECT_EQ(int(now.size()), std::max(v.loaded, 0) + 1);
        const QStringList copies = damagedCopies(dir.path());
        if (v.loaded >= 0) {
            EXPECT_TRUE(copies.isEmpty());
        } else {
            // The copy may keep the unreadable mode of the original, so it is opened to the owner
            // before its bytes are compared.
            ASSERT_EQ(copies.size(), 1);
            ::chmod(QFile::encodeName(dir.filePath(copies[0])).constData(), 0600);
            EXPECT_EQ(contents(dir.filePath(copies[0])), v.bytes);
        }
    }
}

TEST(StoreSafety, AFileThatCanBeNeitherReadNorMovedIsNeverWrittenOver)
{
    // kalvex.dat links into a synced folder; the link's own folder cannot be
    // written, so the link cannot be moved aside, and the file behind it can
    // be written but not read.
    QTemporaryDir dir;
    // The run must fail to load, refuse both saves and leave the target untouched, since it can
    // neither be read to check it nor moved aside to keep it.
    ASSERT_TRUE(QDir(dir.path()).mkdir("program") && QDir(dir.path()).mkdir("synced"));
    const QString real = dir.filePath("synced/kalvex.dat");
    ASSERT_TRUE(put(real, twoEvents()));
    ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), 0200), 0);
    ASSERT_TRUE(QFile::link(real, dir.filePath("program/kalvex.dat")));
    ASSERT_EQ(::chmod(QFile::encodeName(dir.filePath("program")).constData(), 0555), 0);
    ASSERT_TRUE(ordinaryuser::own(dir.path()) && ordinaryuser::own(dir.filePath("synced")) && ordinaryuser::own(real));

    const QString folder = dir.filePath("program");
    EXPECT_TRUE(ordinaryuser::run([folder] {
        EvTable table;
        EventStore store(table, folder);
        if (store.LoadEvents() || !table.isEmpty())
            return false;
        addEvent(table, "new");
        // Both saves must fail; kb.dat would go in the same read-only folder as the link.
        return !store.SaveEvents() && store.SaveEventsSnapshot() == false;
    }));
    ::chmod(QFile::encodeName(real).constData(), 0600);
    // Read access to the target is given back before this comparison, and the folder is reopened
    // afterwards so the temporary folder can be removed.
    EXPECT_EQ(contents(real), twoEvents());
    ::chmod(QFile::encodeName(folder).constData(), 0755);
}

// Like twoEvents, for any names, in the order given.
QByteArray eventsNamed(std::initializer_list<const char*> names)
{
    EvTable table;
    for (const char* name : names)
        addEvent(table, name);
    return EvFileCodec::encode(table.recordsInStoredOrder());
}

// Copies kept of an event file changed by another program carry .changed- rather than the
// .damaged- of refused loads.
QStringList changedCopies(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("kalvex.dat.changed-*")}, QDir::Files);
}

// What another program does to the event file while the program runs, and
// what the next two saves must then do: keep that version beside the file
// once and say so, then write the table; or leave it alone when it cannot
// be kept.
struct OutsideChange {
    const char* name;
    std::function<bool(const QDir&)> before; // what the program finds at start
    std::function<bool(const QDir&)> change; // the other program's doing
    QByteArray kept; // the version kept aside; empty: none
    // false: both saves must fail and the file must keep the other program's bytes.
    bool saved = true;
};

TEST(StoreSafety, AnEventFileChangedByAnotherProgramIsKeptBeforeItIsWrittenOver)
{
    const QByteArray mine = eventsNamed({"mine"});
    const QByteArray restored = eventsNamed({"restored", "from", "backup"});
    const QByteArray garbage = "\x96\x19\xE0\xBD swapped in";
    const auto start = [mine](const QDir& d) { return put(d.filePath("kalvex.dat"), mine); };
    // kalvex.dat becomes a link to synced/kalvex.dat, so any copy kept aside goes beside the link,
    // and the link itself must stay a link after saving.
    const auto startLinked = [mine](const QDir& d) {
        return d.mkdir("synced") && put(d.filePath("synced/kalvex.dat"), mine)
            && QFile::link(d.filePath("synced/kalvex.dat"), d.filePath("kalvex.dat"));
    };
    // Replaces the file through SafeFile::write; the "overwritten in place" case uses put instead,
    // so both ways of changing the file are covered.
    const auto replace = [](const QByteArray& bytes) {
        return [bytes](const QDir& d) { return SafeFile::write(d.filePath("kalvex.dat"), bytes); };
    };
    // Removal and a rewrite with the same events need no copy and no notice; a file made where
    // none existed at load time is still kept before it is written over.
    const OutsideChange cases[] = {
        {"nothing changed", start, [](const QDir&) { return true; }, {}},
        {"rewritten with the same events", start, replace(mine), {}},
        {"replaced by a restored backup", start, replace(restored), restored},
        {"overwritten in place", start, [restored](const QDir& d) { return put(d.filePath("kalvex.dat"), restored); },
            restored},
        {"a damaged file swapped in", start, replace(garbage), garbage},
        {"removed", start, [](const QDir& d) { return QFile::remove(d.filePath("kalvex.dat")); }, {}},
        {"made where there was none", [](const QDir&) { return true; }, replace(restored), restored},
        {"made unreadable: moved aside",
            start, [restored](const QDir& d) {
                // The new content is written and then given mode 0, so the program cannot read it;
                // it must still be kept aside whole.
                return put(d.filePath("kalvex.dat"), restored)
                    && ::chmod(QFile::encodeName(d.filePath("kalvex.dat")).constData(), 0) == 0;
            },
            restored},
        {"changed behind a link: the copy beside the link",
            startLinked, [restored](const QDir& d) { return SafeFile::write(d.filePath("synced/kalvex.dat"), restored); },
            restored},
        {"changed, and no copy can be made: not written over",
            startLinked, [restored](const QDir& d) {
                // The folder holding the link becomes read-only, so no copy can go beside the
                // link; both saves must then fail and leave the changed file as the other program
                // wrote it.
                return SafeFile::write(d.filePath("synced/kalvex.dat"), restored)
                    && ::chmod(QFile::encodeName(d.path()).constData(), 0555) == 0;
            },
            {}, false},
    };
    for (const OutsideChange& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(ordinaryuser::own(dir.path()));
        const QString folder = dir.path();
        // One notice is due whenever a copy is kept or a save is refused, and none otherwise.
        const bool expectNotice = !c.kept.isEmpty() || !c.saved;
        const bool saved = c.saved;
        // The program and the other program run as the same ordinary user.
        EXPECT_TRUE(ordinaryuser::run([&c, folder, expectNotice, saved] {
            const QDir d(folder);
            if (!c.before(d))
                return false;
            EvTable table;
            EventStore store(table, folder);
            // The result is ignored: without a starting file the load fails, and only the saves
            // are checked.
            store.LoadEvents();
            addEvent(table, "added");
            if (!c.change(d))
                return false;
            // The second save finds what the first wrote: nothing more to keep.
            const bool first = store.SaveEvents();
            // The second save must give the same result as the first, so a refused case must stay
            // refused once the change has been seen.
            const bool second = store.SaveEvents();
            const QStringList notices = store.takeNotices();
            const QStringList copies = changedCopies(folder);
            // Every kept copy's full path must appear in the single notice; with no copies the
            // loop checks nothing and the notice count alone decides.
            bool told = int(notices.size()) == (expectNotice ? 1 : 0);
            for (const QString& copy : copies)
                told = told && notices.value(0).contains(d.filePath(copy));
            if (first != saved || second != saved || !told) {
                // Only true or false comes back from the run, so the details go to standard error
                // before it fails.
                std::fprintf(stderr, "saves %d %d, notices: %s\n", first, second, qPrintable(notices.join('|')));
                return false;
            }
            return true;
        }));
        ::chmod(QFile::encodeName(folder).constData(), 0700);
        // Write access to the folder was given back just above, undoing the read-only case so the
        // copies can be listed and the folder removed.
        const QStringList copies = changedCopies(folder);
        ASSERT_EQ(copies.size(), c.kept.isEmpty() ? 0 : 1);
        if (!c.kept.isEmpty()) {
            ::chmod(QFile::encodeName(dir.filePath(copies[0])).constData(), 0600);
            EXPECT_EQ(contents(dir.filePath(copies[0])), c.kept);
        }
        EvRecordList now;
        // A saved file ends with the event added before the change; an unsaved one, read through
        // the link, still holds the restored events.
        if (c.saved) {
            ASSERT_EQ(EvFile::read(dir.filePath("kalvex.dat"), now), EvFile::ReadStatus::Ok);
            EXPECT_EQ(now.back().text(EvField::EvName), QStringLiteral("added"));
        } else {
            EXPECT_EQ(contents(dir.filePath("kalvex.dat")), restored);
        }
        // Where a link was used, saving must leave kalvex.dat a link rather than a plain file in
        // its place.
        if (QFileInfo(dir.filePath("synced")).isDir()) {
            EXPECT_TRUE(QFileInfo(dir.filePath("kalvex.dat")).isSymLink());
        }
    }
}

// A named pipe at kalvex.dat and a link to a missing target at kb.dat: the load and both saves
// fail, neither is replaced by a regular file, the link's target is never created and no damaged
// copy is made.
TEST(StoreSafety, SavesReplaceNoSpecialFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("kalvex.dat");
    const QString snapshot = dir.filePath("kb.dat");
    ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link("nowhere", snapshot));
    EvTable table;
    EventStore store(table, dir.path());
    EXPECT_FALSE(store.LoadEvents());
    addEvent(table, "new");
    EXPECT_FALSE(store.SaveEvents());
    EXPECT_FALSE(store.SaveEventsSnapshot());
    EXPECT_TRUE(QFileInfo(file).exists() && !QFileInfo(file).isFile());
    EXPECT_TRUE(QFileInfo(snapshot).isSymLink());
    EXPECT_FALSE(QFile::exists(dir.filePath("nowhere")));
    EXPECT_TRUE(damagedCopies(dir.path()).isEmpty());
}

TEST(StoreSafety, EventFilesArePrivate)
{
    // Under a umask of 022 a file created with mode 0666 comes out 0644; both files must still be
    // 0600, open to the owner only.
    const mode_t oldMask = ::umask(022);
    QTemporaryDir dir;
    EvTable table;
    EventStore store(table, dir.path());
    addEvent(table, "private");
    ASSERT_TRUE(store.SaveEvents());
    ASSERT_TRUE(store.SaveEventsSnapshot());
    ::umask(oldMask);
    for (const char* name : {"kalvex.dat", "kb.dat"}) {
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(dir.filePath(name)).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, mode_t(0600)) << name;
    }
}

// Measures, in a child process, the peak memory growth of loading a large valid file and then of a
// file whose rows are damaged.
TEST(StoreSafety, LoadingStaysWithinItsMemoryBound)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's own bookkeeping multiplies the memory of every allocation";
#endif
    // Empty rows are the costliest per byte of file.
    QTemporaryDir dir;
    // 250000 rows of four bytes, plus header and count, make a file of about 1 MB; the bound below
    // allows 100 bytes of growth for each byte of it.
    const QByteArray bytes = emptyRows(250000);
    ASSERT_TRUE(put(dir.filePath("kalvex.dat"), bytes));
    const QString folder = dir.path();
    int count = 0;
    const qint64 growth = peakGrowth([&] {
        EvTable table;
        EventStore(table, folder).LoadEvents();
        count = table.recordCount();
    });
    // Zero or -1 would mean the measurement failed, not that loading cost nothing.
    ASSERT_GT(growth, 0);
    std::printf("loading %lld bytes of empty rows: peak growth %lld bytes (%.1f per byte of file)\n",
        qlonglong(bytes.size()), qlonglong(growth), double(growth) / double(bytes.size()));
    EXPECT_LE(growth, 100 * bytes.size());

    // A count that the bytes could hold, over rows that are damaged: nothing
    // is claimed ahead of the rows.
    ASSERT_TRUE(put(dir.filePath("kalvex.dat"),
        FileBuilder().header().u32(1 << 20).u32(0xFFFFFF).raw(QByteArray(4 << 20, '\xFF')).bytes()));
    const qint64 refused = peakGrowth([&] {
        EvTable table;
        EventStore(table, folder).LoadEvents();
    });
    // 1 << 20 rows of four bytes need 4 MiB, which the raw bytes supply, so the count is
    // plausible; refusing the file must cost at most three times those bytes.
    EXPECT_LE(refused, 3 * (4 << 20));
}

} // namespace
