// The hive file's safety: hand edits while running, folders that cannot be
// written, permissions, and what a failed write leaves behind.
#include "HiveFileTest.h"

#include "platform/FileHive.h"
#include "platform/Registry.h"
#include "tests/common/EnvironmentGuard.h"
#include "tests/common/OrdinaryUser.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>

#include <functional>

#include <csignal>
#include <pwd.h>
#include <unistd.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

TEST_F(FileHiveTest, HandEditWhileRunningIsSeenAndKept)
{
    FileHive hive(path());
    {
        Registry registry(hive);
        ASSERT_TRUE(registry.openKey(kKey, true));
        ASSERT_TRUE(registry.writeInteger(QStringLiteral("Port"), 110));
    }
    QByteArray edited = readAll(path());
    edited.replace("dword:0000006e", "dword:00000077");
    edited += "\"Hand\"=\"made\"\n";
    writeAll(path(), edited);

    Registry registry(hive);
    ASSERT_TRUE(registry.openKey(kKey, false));
    EXPECT_EQ(registry.readInteger(QStringLiteral("Port")), 119);
    EXPECT_EQ(registry.readString(QStringLiteral("Hand")), QStringLiteral("made"));
    ASSERT_TRUE(registry.writeInteger(QStringLiteral("Timeout"), 3));
    ASSERT_TRUE(registry.closeKey());

    FileHive reader(path());
    EXPECT_EQ(reader.value(kKey, QStringLiteral("Port")), dword(119));
    EXPECT_EQ(reader.value(kKey, QStringLiteral("Hand")), sz("made"));
    EXPECT_EQ(reader.value(kKey, QStringLiteral("Timeout")), dword(3));
}

TEST_F(FileHiveTest, FolderThatCannotBeWritten)
{
    // A regular file where the folder should be stops every write, even for
    // root, whom permission bits do not stop.
    writeAll(m_dir.filePath(QStringLiteral("blocker")), "not a folder");
    FileHive hive(m_dir.filePath(QStringLiteral("blocker/kalvex/registry.reg")));
    EXPECT_FALSE(hive.createKey(kKey));
    EXPECT_FALSE(hive.keyExists(kKey));
    EXPECT_FALSE(hive.errorString().isEmpty());

    Registry registry(hive);
    EXPECT_FALSE(registry.openKey(kKey, true));
    EXPECT_FALSE(registry.createKey(kKey));
    // The key's text, then the file and the system's reason.
    EXPECT_EQ(registry.errorString(), QStringLiteral("Failed to create key Software\\Tamberlin Software\\Kalvex!\n\n")
        + hive.errorString());
    EXPECT_TRUE(hive.errorString().startsWith(hive.path() + QStringLiteral(": "))) << qPrintable(hive.errorString());
    EXPECT_TRUE(hive.errorString().contains(QStringLiteral("Cannot create folder ") + m_dir.filePath(QStringLiteral("blocker/kalvex"))))
        << qPrintable(hive.errorString());
}

TEST_F(FileHiveTest, UnreadableHiveIsNeverReplaced)
{
    // A folder in the hive's place cannot be read, so it must not be
    // overwritten either.
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("registry.reg")));
    writeAll(path() + QStringLiteral("/inside"), "keep me");
    FileHive hive(path());
    EXPECT_FALSE(hive.keyExists(kKey));
    EXPECT_FALSE(hive.createKey(kKey));
    EXPECT_EQ(readAll(path() + QStringLiteral("/inside")), "keep me");
}

TEST_F(FileHiveTest, OddFilesInTheHivesPlaceAreRefusedAtOnceAndLeftAlone)
{
    const struct {
        const char* name;
        std::function<bool(const QString&)> make;
    } cases[] = {
        {"FIFO", [](const QString& p) { return ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0; }},
        {"link to /dev/zero", [](const QString& p) { return QFile::link(QStringLiteral("/dev/zero"), p); }},
        {"larger than the limit",
            [](const QString& p) {
                QFile f(p);
                return f.open(QIODevice::WriteOnly) && f.write(kHeader) > 0 && f.resize(FileHive::kMaxFileSize + 1);
            }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("registry.reg"));
        ASSERT_TRUE(c.make(file));
        struct stat before {};
        ASSERT_EQ(::lstat(QFile::encodeName(file).constData(), &before), 0);
        QElapsedTimer timer;
        timer.start();
        FileHive hive(file);
        Registry registry(hive);
        EXPECT_FALSE(registry.openKey(kKey, true)); // start-up would end with its error box
        EXPECT_FALSE(hive.createKey(kKey));
        EXPECT_LT(timer.elapsed(), 5000);
        struct stat after {};
        ASSERT_EQ(::lstat(QFile::encodeName(file).constData(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_size, before.st_size);
    }
}

TEST_F(FileHiveTest, ALinkToAnotherUsersFileIsReadButNeverWrittenThrough)
{
    if (!ordinaryuser::isRoot())
        GTEST_SKIP() << "needs root to give a file to another user";
    // Root's hive linked to an ordinary user's file, and the ordinary
    // user's hive linked to one of root's that anyone may write.
    for (const bool asOrdinaryUser : {false, true}) {
        SCOPED_TRACE(asOrdinaryUser ? "as an ordinary user" : "as root");
        QTemporaryDir dir;
        const QString theirs = dir.filePath(QStringLiteral("theirs.reg"));
        const QString link = dir.filePath(QStringLiteral("registry.reg"));
        const QByteArray before = kHeader + "\"Port\"=dword:0000006e\n\n";
        writeAll(theirs, before);
        ASSERT_EQ(::chmod(QFile::encodeName(theirs).constData(), 0666), 0);
        ASSERT_TRUE(QFile::link(theirs, link));
        if (asOrdinaryUser)
            ASSERT_TRUE(ordinaryuser::own(dir.path()) && ordinaryuser::own(link));
        else
            ASSERT_TRUE(ordinaryuser::own(theirs));
        const auto save = [link] {
            FileHive hive(link);
            const bool read = hive.value(kKey, QStringLiteral("Port")) == dword(110);
            return read && hive.setValue(kKey, QStringLiteral("Port"), dword(25)) && !hive.flush()
                && hive.errorString().contains(QStringLiteral("another user"));
        };
        EXPECT_TRUE(asOrdinaryUser ? ordinaryuser::run(save) : save());
        EXPECT_EQ(readAll(theirs), before);
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(theirs).constData(), &st), 0);
        EXPECT_EQ(st.st_uid, asOrdinaryUser ? 0u : ordinaryuser::nobody()->pw_uid);
        EXPECT_EQ(st.st_mode & 0777, 0666u);
    }
}

TEST_F(FileHiveTest, FileIsPrivateAndReplacedWhole)
{
    const QString nested = m_dir.filePath(QStringLiteral("config/kalvex/registry.reg"));
    FileHive hive(nested);
    ASSERT_TRUE(hive.createKey(kKey));
    EXPECT_EQ(modeOf(nested), mode_t(0600));
    EXPECT_EQ(modeOf(m_dir.filePath(QStringLiteral("config"))), mode_t(0700));
    EXPECT_EQ(modeOf(m_dir.filePath(QStringLiteral("config/kalvex"))), mode_t(0700));

    // A hive left readable by others is made private on the next write.
    ASSERT_EQ(::chmod(QFile::encodeName(nested).constData(), 0644), 0);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(hive.setValue(kKey, QStringLiteral("N"), dword(quint32(i))));
        ASSERT_TRUE(hive.flush());
    }
    EXPECT_EQ(modeOf(nested), mode_t(0600));
    // No temporary files are left beside it.
    EXPECT_EQ(QDir(m_dir.filePath(QStringLiteral("config/kalvex"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("registry.reg")});
}

// Lowers the largest file size this process may write, the way a full disk
// stops a write part of the way through.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        m_ok = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }
    bool ok() const { return m_ok; }

private:
    rlimit m_saved {};
    void (*m_handler)(int) = nullptr;
    bool m_ok = false;
};

TEST_F(FileHiveTest, FailedWriteLeavesTheOldFileWhole)
{
    FileHive hive(path());
    ASSERT_TRUE(hive.createKey(kKey));
    ASSERT_TRUE(hive.setValue(kKey, QStringLiteral("Port"), dword(110)));
    ASSERT_TRUE(hive.flush());
    const QByteArray before = readAll(path());

    ASSERT_TRUE(hive.setValue(kKey, QStringLiteral("StickerText"), sz(QByteArray(4096, 'x'))));
    {
        FileSizeLimit limit(rlim_t(before.size() + 100));
        ASSERT_TRUE(limit.ok());
        EXPECT_FALSE(hive.flush());
    }
    EXPECT_FALSE(hive.errorString().isEmpty());
    EXPECT_EQ(readAll(path()), before);
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("registry.reg")});

    // The change is still pending and goes out with the next flush.
    EXPECT_TRUE(hive.flush());
    EXPECT_EQ(FileHive(path()).value(kKey, QStringLiteral("StickerText")), sz(QByteArray(4096, 'x')));
}

TEST(FileHivePath, FollowsXdgConfigHome)
{
    const QByteArray home = "/home/tester";
    EnvironmentGuard env;
    env.set("HOME", home);
    struct Case {
        const char* label;
        std::optional<QByteArray> xdg;
        const char* expected;
    };
    const Case cases[] = {
        {"set", QByteArray("/tmp/cfg"), "/tmp/cfg/kalvex/registry.reg"},
        {"unset", std::nullopt, "/home/tester/.config/kalvex/registry.reg"},
        {"empty", QByteArray(""), "/home/tester/.config/kalvex/registry.reg"},
        {"relative is ignored", QByteArray("relative/cfg"), "/home/tester/.config/kalvex/registry.reg"},
    };
    for (const Case& c : cases) {
        EnvironmentGuard guard;
        if (c.xdg)
            guard.set("XDG_CONFIG_HOME", *c.xdg);
        else
            guard.unset("XDG_CONFIG_HOME");
        EXPECT_EQ(FileHive::defaultPath(), QString::fromUtf8(c.expected)) << c.label;
    }
}

TEST(FileHivePath, WithoutHomeUsesTheAccountsHomeFolder)
{
    EnvironmentGuard env;
    env.unset("HOME");
    env.unset("XDG_CONFIG_HOME");
    const passwd* entry = ::getpwuid(::getuid());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(FileHive::defaultPath(), QFile::decodeName(entry->pw_dir) + QStringLiteral("/.config/kalvex/registry.reg"));
}

} // namespace

namespace {

// A save that would write what the file holds leaves the file alone (no
// replacement, no fsync); a real change replaces it.
TEST_F(FileHiveTest, AnIdenticalSaveIsSkipped)
{
    FileHive hive(path());
    ASSERT_TRUE(hive.createKey(kKey));
    ASSERT_TRUE(hive.setValue(kKey, QStringLiteral("Port"), dword(14)));
    ASSERT_TRUE(hive.flush());
    const ino_t written = inodeOf(path());
    ASSERT_NE(written, ino_t(0));

    ASSERT_TRUE(hive.setValue(kKey, QStringLiteral("Port"), dword(14)));
    ASSERT_TRUE(hive.flush());
    EXPECT_EQ(inodeOf(path()), written);

    ASSERT_TRUE(hive.setValue(kKey, QStringLiteral("Port"), dword(15)));
    ASSERT_TRUE(hive.flush());
    EXPECT_NE(inodeOf(path()), written);
}

TEST_F(FileHiveTest, WhatIsWrittenCanAlwaysBeReadBack)
{
    const QString text = QStringLiteral("StickerText");
    qint64 withoutText = 0;
    {
        FileHive hive(path());
        ASSERT_TRUE(hive.createKey(kKey));
        ASSERT_TRUE(hive.setValue(kKey, QStringLiteral("Port"), dword(110)));
        ASSERT_TRUE(hive.setValue(kKey, text, sz("x")));
        ASSERT_TRUE(hive.flush());
        withoutText = QFileInfo(path()).size() - 1;
    }
    const qint64 fits = FileHive::kMaxFileSize - withoutText; // the longest text the file can take

    // Run in order on the same file; each refused value leaves the one before.
    const struct {
        const char* name;
        QString value;
        qint64 length;
        bool stored;
    } cases[] = {
        {"a text that fills the file to the limit", text, fits, true},
        {"a new value in the full file", QStringLiteral("Extra"), 1, false},
        {"one byte more", text, fits + 1, false},
        {"far more", text, 2 * FileHive::kMaxFileSize, false},
        {"a shorter text", text, fits - 100, true},
        {"a new value in the room that left", QStringLiteral("Extra"), 10, true},
    };
    QHash<QString, qint64> expected{{text, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FileHive hive(path());
        ASSERT_TRUE(hive.keyExists(kKey));
        EXPECT_EQ(hive.setValue(kKey, c.value, sz(QByteArray(c.length, 'a'))), c.stored);
        if (c.stored)
            expected[c.value] = c.length;
        else
            EXPECT_TRUE(hive.errorString().contains(c.value)) << qPrintable(hive.errorString());
        // The values around it are still saved.
        ASSERT_TRUE(hive.setValue(kKey, QStringLiteral("Port"), dword(quint32(c.length))));
        ASSERT_TRUE(hive.flush()) << qPrintable(hive.errorString());
        EXPECT_LE(QFileInfo(path()).size(), FileHive::kMaxFileSize);

        FileHive reread(path());
        ASSERT_TRUE(reread.keyExists(kKey));
        EXPECT_EQ(reread.value(kKey, QStringLiteral("Port")), dword(quint32(c.length)));
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            const auto stored = reread.value(kKey, it.key());
            ASSERT_TRUE(stored.has_value()) << qPrintable(it.key());
            EXPECT_EQ(stored->data.size(), it.value() + 1) << qPrintable(it.key());
        }
        if (!expected.contains(QStringLiteral("Extra"))) {
            EXPECT_FALSE(reread.value(kKey, QStringLiteral("Extra")).has_value());
        }
    }
}

} // namespace
