// Reading and replacing the program's files when something odd stands in
// their place: FIFOs, devices, links, files that are too large, and the
// leftovers of a crash.
#include "platform/SafeFile.h"
#include "tests/common/FileContents.h"
#include "tests/common/OrdinaryUser.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#include <utime.h>

namespace {

// Uses lstat, so a link reports S_IFLNK rather than the type of what it points at. Any failure,
// including a name that does not exist, gives 0, and the tests read 0 as "nothing there".
mode_t fileType(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

// Also uses lstat, so for a link this is the link's own owner. uid_t(-1) stands for a name that
// could not be examined.
uid_t ownerOf(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_uid : uid_t(-1);
}

// Mode 0600 keeps the pipe to its creator. It returns false if the name is already taken.
bool makeFifo(const QString& path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

// A character device with the numbers of /dev/null, made in the test's own
// folder so that a fault can never touch the real one. Needs root.
bool makeDevice(const QString& path)
{
    // A failing mknod returns false rather than stopping the test, which lets the table test skip
    // the device rows when it does not run as root.
    return ::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0600, makedev(1, 3)) == 0;
}

bool makeSocket(const QString& path)
{
    // Binding leaves a socket node at the path, and closing the descriptor afterwards does not
    // remove that node, so the node remains for the test to save over.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    // sun_path must hold the name plus its terminating zero, so a name as long as the whole buffer
    // is refused along with a failed socket().
    if (fd < 0 || size_t(name.size()) >= sizeof(address.sun_path))
        return false;
    qstrcpy(address.sun_path, name.constData());
    const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return ok;
}

// Takes the target first and the link second. A relative target resolves against the link's own
// folder, so target "synced/real" at dir/data reaches dir/synced/real.
bool link(const QString& target, const QString& path)
{
    return QFile::link(target, path);
}

// Each test gets its own temporary folder, and path() builds names inside it. Table tests swap in
// a fresh folder for every case, so no case sees another's leftovers.
class SafeFileTest : public ::testing::Test {
public:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

// What stands at the name before a save, whether the save may go ahead, and
// where the bytes must land.
struct TargetCase {
    const char* name;
    std::function<bool(SafeFileTest&)> make; // false: cannot be made here
    // Whether SafeFile::write must report success for this row.
    bool written;
    const char* landsIn; // the file that gets the bytes, relative to the folder
};

TEST_F(SafeFileTest, WritesOnlyToARegularFileOrANewName)
{
    // The rows that succeed all end at a regular file once links are followed. Every other row has
    // something other than a regular file at the name or behind it, or has no end at all.
    const TargetCase cases[] = {
        {"new name", [](SafeFileTest&) { return true; }, true, "data"},
        {"regular file", [](SafeFileTest& t) { return put(t.path("data"), "old"); }, true, "data"},
        {"link to a regular file",
            [](SafeFileTest& t) { return QDir(t.dir.path()).mkdir("synced") && put(t.path("synced/real"), "old")
                                      && link("synced/real", t.path("data")); },
            true, "synced/real"},
        {"link to a link to a regular file",
            [](SafeFileTest& t) { return put(t.path("real"), "old") && link("real", t.path("middle"))
                                      && link(t.path("middle"), t.path("data")); },
            true, "real"},
        {"link to nothing", [](SafeFileTest& t) { return link("gone", t.path("data")); }, false, nullptr},
        {"link loop", [](SafeFileTest& t) { return link("data", t.path("data")); }, false, nullptr},
        {"folder", [](SafeFileTest& t) { return QDir(t.dir.path()).mkdir("data"); }, false, nullptr},
        {"FIFO", [](SafeFileTest& t) { return makeFifo(t.path("data")); }, false, nullptr},
        {"socket", [](SafeFileTest& t) { return makeSocket(t.path("data")); }, false, nullptr},
        {"link to a FIFO",
            [](SafeFileTest& t) { return makeFifo(t.path("pipe")) && link("pipe", t.path("data")); }, false, nullptr},
        {"device", [](SafeFileTest& t) { return makeDevice(t.path("data")); }, false, nullptr},
        {"link to a device",
            [](SafeFileTest& t) { return makeDevice(t.path("dev")) && link("dev", t.path("data")); }, false, nullptr},
    };
    for (const TargetCase& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir fresh;
        // The old folder moves into fresh and is deleted when fresh goes out of scope at the end
        // of the iteration, while path() now points into the new empty folder.
        dir.swap(fresh);
        if (!c.make(*this)) {
            // Only a device node may be out of reach (it needs the right to
            // make one).
            ASSERT_TRUE(QByteArray(c.name).contains("device")) << "cannot set up";
            std::printf("note: no device node could be made; case \"%s\" not run\n", c.name);
            continue;
        }
        // Recorded with lstat, so link rows record S_IFLNK and the new-name row records 0.
        const mode_t typeBefore = fileType(path("data"));
        QString error;
        EXPECT_EQ(SafeFile::write(path("data"), "new", &error), c.written) << qPrintable(error);
        if (c.written) {
            EXPECT_EQ(contents(path(c.landsIn)), "new");
            // In the new-name row typeBefore is 0, so the name must now be a regular file. In link
            // rows it must still be a link, which shows the bytes went through the link instead of
            // replacing it.
            EXPECT_EQ(fileType(path("data")), typeBefore ? typeBefore : S_IFREG); // a link stays a link
        } else {
            // The message must name the path involved: the name that was written, or the node that
            // the link-to-FIFO and link-to-device rows lead to.
            EXPECT_TRUE(error.contains(path("data")) || error.contains(path("pipe")) || error.contains(path("dev")))
                << qPrintable(error);
            EXPECT_EQ(fileType(path("data")), typeBefore);
            EXPECT_EQ(fileType(path("gone")), mode_t(0)); // nothing made at a link's end
        }
        // Nothing else is left behind in either case.
        for (const QString& name : QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            EXPECT_FALSE(name.startsWith(QLatin1Char('.'))) << qPrintable(name);
    }
}

// A link in the file's place, and who may write where it leads. "mine" is
// the user the save runs as, "theirs" another user: root and an ordinary
// user trade places in the second run.
struct LinkCase {
    const char* name;
    const char* linkFolderMode; // where kalvex.dat is; nullptr: no link, a file of mine there
    // Octal mode given to the folder that holds the link's target.
    int targetFolderMode;
    // Whether the target goes to the user the save runs as, or to the other user.
    bool targetIsMine;
    bool written;
};

TEST_F(SafeFileTest, WritesThroughALinkOnlyToTheUsersOwnFileInAFolderNoOneElseCanWrite)
{
    // Only two rows succeed: a link to my file in my 0700 folder, and the plain file with no link.
    // A folder anyone can write, whether at the link or at its end, refuses the save, with or
    // without the sticky bit.
    const LinkCase cases[] = {
        {"a link to my file in my private folder", "0700", 0700, true, true},
        {"a link to another user's file", "0700", 0755, false, false},
        {"a link to my file in a folder everyone can write", "0700", 0777, true, false},
        {"a link to my file in a sticky folder everyone can write", "0700", 01777, true, false},
        {"a link placed in a folder everyone can write", "0777", 0700, true, false},
        {"a link placed in a sticky folder everyone can write", "01777", 0700, true, false},
        {"no link: my file in a folder everyone can write (the rename follows nothing)", nullptr, 0777, true, true},
    };
    const bool root = ordinaryuser::isRoot();
    for (const bool asOrdinaryUser : {false, true}) {
        // Without root, only the pass as the ordinary user runs.
        if (!root && !asOrdinaryUser)
            continue;
        for (const LinkCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (asOrdinaryUser ? ", as an ordinary user" : ", as root"));
            // Handing a file to the other user needs root, so these rows are skipped otherwise.
            if (!root && !c.targetIsMine) {
                std::printf("note: case \"%s\" needs root to give a file to another user; not run\n", c.name);
                continue;
            }
            QTemporaryDir fresh;
            dir.swap(fresh);
            // Everything is made by this process and handed over: to the
            // ordinary user when the save runs as that user, and the other
            // user's file to that user when the save runs as root.
            const auto mine = [asOrdinaryUser](const QString& p) { return !asOrdinaryUser || ordinaryuser::own(p); };
            // In the run as root, mine does nothing because root made everything. In the
            // ordinary-user run, theirs does nothing because files root made already belong to
            // someone other than the saving user.
            const auto theirs = [asOrdinaryUser](const QString& p) { return asOrdinaryUser || ordinaryuser::own(p); };
            const QString linkFolder = path("program");
            const QString targetFolder = path("synced");
            const QString target = targetFolder + QStringLiteral("/kalvex.dat");
            // The top folder goes to the saving user as well, so the only owners that differ are
            // the ones a row sets.
            ASSERT_TRUE(mine(dir.path()));
            ASSERT_TRUE(QDir().mkdir(linkFolder) && QDir().mkdir(targetFolder));
            ASSERT_TRUE(put(target, "old"));
            ASSERT_TRUE(c.targetIsMine ? mine(target) : theirs(target));
            ASSERT_TRUE(mine(linkFolder) && mine(targetFolder));
            // With no link mode, the save targets the file itself inside synced.
            const QString file = c.linkFolderMode ? linkFolder + QStringLiteral("/kalvex.dat") : target;
            if (c.linkFolderMode) {
                ASSERT_TRUE(link(target, file));
                ASSERT_TRUE(mine(file));
                // The mode string is parsed in base 8, so "01777" becomes the sticky mode that
                // anyone can write.
                ASSERT_EQ(::chmod(QFile::encodeName(linkFolder).constData(), mode_t(std::strtol(c.linkFolderMode, nullptr, 8))), 0);
            }
            // Folder modes are set only after every file inside them has been made.
            ASSERT_EQ(::chmod(QFile::encodeName(targetFolder).constData(), mode_t(c.targetFolderMode)), 0);
            // 0666 lets anyone write the target, so a refusal cannot come from the file's own mode
            // bits. It can come only from who owns what and from the folder modes.
            ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0666), 0);
            // Taken before the save, so that a refused save can be shown not to have replaced the
            // file with one that has a new owner.
            const uid_t ownerBefore = ownerOf(target);

            const bool written = c.written;
            // Captured by value so the closure can be handed to ordinaryuser::run. Only a bool
            // comes back, so a wrong outcome is printed to stderr to show the message.
            const auto save = [file, written] {
                QString error;
                const bool ok = SafeFile::write(file, "new", &error);
                if (ok != written)
                    std::fprintf(stderr, "written: %d (%s)\n", ok, qPrintable(error));
                // A refusal must also name the file in its message.
                return ok == written && (ok || error.contains(file));
            };
            EXPECT_TRUE(asOrdinaryUser ? ordinaryuser::run(save) : save());
            EXPECT_EQ(contents(target), c.written ? "new" : "old");
            if (!c.written) {
                EXPECT_EQ(ownerOf(target), ownerBefore);
            }
            if (c.linkFolderMode) {
                // The link itself must survive, whatever happened to its target.
                EXPECT_EQ(fileType(file), mode_t(S_IFLNK));
            }
        }
    }
}

TEST_F(SafeFileTest, NewFilesArePrivateAndStricterModesAreKept)
{
    // With a 022 umask a plain create would give 0644, so getting 0600 shows that the write sets
    // the mode itself.
    const mode_t oldMask = ::umask(022);
    ASSERT_TRUE(SafeFile::write(path("new"), "x"));
    EXPECT_EQ(modeOf(path("new")), mode_t(0600));
    const struct {
        mode_t before;
        mode_t after;
    } cases[] = {{0644, 0600}, {0666, 0600}, {0640, 0600}, {0600, 0600}, {0200, 0200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        ASSERT_TRUE(put(path("old"), "x"));
        ASSERT_EQ(::chmod(QFile::encodeName(path("old")).constData(), c.before), 0);
        ASSERT_TRUE(SafeFile::write(path("old"), "y"));
        EXPECT_EQ(modeOf(path("old")), c.after);
    }
    ::umask(oldMask);
}

TEST_F(SafeFileTest, AReadOnlyFileIsNotReplaced)
{
    // The ordinary user owns both the file at 0400 and the folder. Owning the folder would let a
    // rename replace the file anyway, yet the save must refuse.
    ASSERT_TRUE(put(path("old"), "keep"));
    ASSERT_EQ(::chmod(QFile::encodeName(path("old")).constData(), 0400), 0);
    ASSERT_TRUE(ordinaryuser::own(dir.path()) && ordinaryuser::own(path("old")));
    const QString file = path("old");
    // run reports true only if the write was refused.
    EXPECT_TRUE(ordinaryuser::run([file] { return !SafeFile::write(file, "new"); }));
    EXPECT_EQ(contents(path("old")), "keep");
}

TEST_F(SafeFileTest, ReadsOnlyRegularFilesWithinTheLimitAndNeverBlocks)
{
    ASSERT_TRUE(put(path("small"), "12345"));
    // 101 bytes is one over the limit of 100 passed to read below, while "small" at 5 bytes is
    // well under it.
    ASSERT_TRUE(put(path("large"), QByteArray(101, 'x')));
    ASSERT_TRUE(makeFifo(path("fifo")));
    // An absolute link to /dev/zero, a device that never reaches an end when read.
    ASSERT_TRUE(link("/dev/zero", path("zero")));
    ASSERT_TRUE(link("small", path("linked")));
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    const struct {
        const char* name;
        SafeFile::ReadStatus status;
        QByteArray bytes;
    } cases[] = {
        {"small", SafeFile::ReadStatus::Ok, "12345"},
        {"linked", SafeFile::ReadStatus::Ok, "12345"},
        {"missing", SafeFile::ReadStatus::Missing, {}},
        {"large", SafeFile::ReadStatus::TooLarge, {}},
        {"fifo", SafeFile::ReadStatus::NotRegular, {}},
        {"zero", SafeFile::ReadStatus::NotRegular, {}},
        {"folder", SafeFile::ReadStatus::NotRegular, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QElapsedTimer timer;
        timer.start();
        // Preset so that each failing read must be seen to empty bytes rather than leave the old
        // value.
        QByteArray bytes = "stale";
        QString error;
        EXPECT_EQ(SafeFile::read(path(c.name), 100, bytes, &error), c.status);
        EXPECT_EQ(bytes, c.bytes);
        // Five seconds is the bound for "never blocks": opening the FIFO to read with no writer
        // would otherwise wait forever.
        EXPECT_LT(timer.elapsed(), 5000);
        if (c.status != SafeFile::ReadStatus::Ok) {
            // Every failure must name the file in its message.
            EXPECT_TRUE(error.contains(c.name)) << qPrintable(error);
        }
    }
}

TEST_F(SafeFileTest, AFileThatCannotBeOpenedIsUnreadable)
{
    ASSERT_TRUE(put(path("secret"), "x"));
    ASSERT_EQ(::chmod(QFile::encodeName(path("secret")).constData(), 0), 0);
    // The file stays with the user who made it, at mode 0, and only the folder goes to the
    // ordinary user. That user can see the name but cannot open it, which must give Unreadable
    // rather than Missing.
    ASSERT_TRUE(ordinaryuser::own(dir.path()));
    const QString file = path("secret");
    EXPECT_TRUE(ordinaryuser::run([file] {
        QByteArray bytes;
        return SafeFile::read(file, 100, bytes) == SafeFile::ReadStatus::Unreadable;
    }));
}

TEST_F(SafeFileTest, MovingAsideNeverReplacesAnEarlierCopy)
{
    ASSERT_TRUE(put(path("kalvex.dat"), "first"));
    // Taken before the call, so the stamp in the new name can only be equal or later. The 15
    // characters compared are yyyyMMdd-HHmmss, fixed-width digits whose string order matches time
    // order.
    const QString stamp = QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss");
    const QString first = SafeFile::moveAside(path("kalvex.dat"));
    ASSERT_FALSE(first.isEmpty());
    EXPECT_TRUE(first.startsWith(path("kalvex.dat.damaged-")));
    EXPECT_GE(first.mid(path("kalvex.dat.damaged-").size(), 15), stamp);
    EXPECT_FALSE(QFile::exists(path("kalvex.dat")));

    // Twice more within the same second: each gets a name of its own.
    QStringList names{first};
    // These moves almost surely fall within the same second as the first, so the names cannot rely
    // on the stamp alone.
    for (const char* bytes : {"second", "third"}) {
        ASSERT_TRUE(put(path("kalvex.dat"), bytes));
        const QString next = SafeFile::moveAside(path("kalvex.dat"));
        ASSERT_FALSE(next.isEmpty());
        EXPECT_FALSE(names.contains(next));
        EXPECT_EQ(contents(next), bytes);
        names.append(next);
    }
    EXPECT_EQ(contents(first), "first");

    QString error;
    // A source that does not exist gives an empty name and fills the error.
    EXPECT_TRUE(SafeFile::moveAside(path("missing"), &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

void age(const QString& path, int seconds)
{
    // Both access and modification times are set to the given number of seconds in the past.
    const time_t when = ::time(nullptr) - seconds;
    const utimbuf times{when, when};
    ::utime(QFile::encodeName(path).constData(), &times);
}

TEST_F(SafeFileTest, RemovesOnlyItsOwnStaleTemporaries)
{
    ASSERT_TRUE(put(path("kalvex.dat"), "events"));
    // Only the rows marked removed match: a dot, the file's full name, a dot, and six more letters
    // or digits. They must also be older than the freshness limit, which the rows place between 5
    // and 120 seconds. The neighbouring rows each break the pattern by one detail.
    const struct {
        const char* name;
        int ageSeconds;
        bool removed;
    } cases[] = {
        {".kalvex.dat.a1B2c3", 120, true},
        {".kalvex.dat.Zz9yY8", 3600, true},
        {".kalvex.dat.fresh1", 5, false}, // a save in progress
        {"kalvex.dat.a1B2c3", 120, false}, // not our pattern
        {".kalvex.dat.a1B2c", 120, false},
        {".kalvex.dat.a1B2c3.bak", 120, false},
        {".kb.dat.a1B2c3", 120, false}, // another file's
        {".kalvexXdat.a1B2c3", 120, false},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(put(path(c.name), "partial"));
        age(path(c.name), c.ageSeconds);
    }
    // A folder that matches the pattern by name and age must still be left in place.
    ASSERT_TRUE(QDir(dir.path()).mkdir(".kalvex.dat.folder"));
    age(path(".kalvex.dat.folder"), 120);
    ASSERT_TRUE(put(path(".kalvex.dat.theirs"), "someone else's"));
    age(path(".kalvex.dat.theirs"), 120);
    // The file goes to the other user only when running as root. Then it matches by name and age
    // but must stay, because it is not the running user's own.
    const bool foreign = ordinaryuser::isRoot() && ordinaryuser::own(path(".kalvex.dat.theirs"));

    // Exactly the two rows marked removed are counted.
    EXPECT_EQ(SafeFile::removeStaleTemporaries(path("kalvex.dat")), 2);
    for (const auto& c : cases)
        EXPECT_EQ(QFile::exists(path(c.name)), !c.removed) << c.name;
    EXPECT_TRUE(QFileInfo(path(".kalvex.dat.folder")).isDir());
    if (foreign) {
        EXPECT_TRUE(QFile::exists(path(".kalvex.dat.theirs")));
    }
    EXPECT_EQ(contents(path("kalvex.dat")), "events");
}

TEST_F(SafeFileTest, TemporariesAreCleanedWhereTheLinkedFileLives)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir("synced"));
    ASSERT_TRUE(put(path("synced/kalvex.dat"), "events"));
    // The cleanup follows the link into synced and removes the stale temporary there rather than
    // looking beside the link.
    ASSERT_TRUE(link("synced/kalvex.dat", path("kalvex.dat")));
    ASSERT_TRUE(put(path("synced/.kalvex.dat.a1B2c3"), "partial"));
    age(path("synced/.kalvex.dat.a1B2c3"), 120);
    EXPECT_EQ(SafeFile::removeStaleTemporaries(path("kalvex.dat")), 1);
    EXPECT_FALSE(QFile::exists(path("synced/.kalvex.dat.a1B2c3")));
}

} // namespace
