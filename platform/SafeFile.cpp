#include "platform/SafeFile.h"

#include "platform/FolderAccess.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Links followed before a chain counts as a loop, as the kernel does.
constexpr int kMaxLinks = 40;
constexpr int kStaleSeconds = 60;

bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

QString lastError()
{
    return qt_error_string(errno);
}

QString kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("a FIFO");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    return QStringLiteral("not a regular file");
}

bool writeAll(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        left -= written;
    }
    return true;
}

// Reads to the end, but never more than maxSize + 1 bytes: one more than
// allowed is enough to know the file is too large.
bool readAll(int fd, qint64 expected, qint64 maxSize, QByteArray& bytes)
{
    bytes.resize(qsizetype(std::min(expected, maxSize) + 1));
    qint64 total = 0;
    for (;;) {
        if (total == bytes.size()) {
            if (total > maxSize)
                break;
            bytes.resize(qsizetype(std::min<qint64>(maxSize + 1, total * 2 + 4096)));
        }
        const ssize_t got = ::read(fd, bytes.data() + total, size_t(bytes.size() - total));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break;
        total += got;
    }
    bytes.truncate(qsizetype(total));
    return true;
}

// Makes a rename durable; a folder that cannot be synced still holds the
// new file, so a failure here is not reported.
void syncFolder(const QString& folder)
{
    const int fd = ::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// Renames without ever replacing what is at to; false with errno EEXIST
// when to is taken.
bool renameNoReplace(const QByteArray& from, const QByteArray& to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // File systems without that flag: a hard link cannot replace either.
    if (::link(from.constData(), to.constData()) == 0)
        return ::unlink(from.constData()) == 0;
    return false;
}

// Copies kept aside get names of their own: path.LABEL-YYYYMMDD-HHMMSS,
// then "-2", "-3"... within the same second.
constexpr int kAsideNames = 1000;

QString asideName(const QString& path, const QString& label, int n)
{
    const QString base = path + QLatin1Char('.') + label + QLatin1Char('-')
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    return n == 1 ? base : base + QLatin1Char('-') + QString::number(n);
}

// A link may lead the program's writes only to a file of this user's whose
// folder no one else can change: a link to someone else's file would have
// it replaced by one of ours, and in a shared folder the file could be
// swapped for a link to anything.
bool mayWriteThroughLinks(const QString& path, const QString& target, const struct stat& info, QString* error)
{
    if (info.st_uid != ::geteuid())
        return fail(error, QStringLiteral("%1 leads to %2, which belongs to another user; not writing through the link")
                               .arg(path, target));
    if (FolderAccess::othersMayWrite(QFileInfo(target).absolutePath()))
        return fail(error,
            QStringLiteral("%1 leads to %2, in a folder that other users can write to; not writing through the link")
                .arg(path, target));
    return true;
}

// Whether name is one that write() gives its temporary files for fileName:
// mkostemp replaces XXXXXX with six letters and digits. Compared by hand:
// a regular expression would bring the PCRE2 compiler into every start-up.
bool isTemporaryOf(const QString& name, const QString& fileName)
{
    constexpr qsizetype kRandom = 6;
    if (name.size() != fileName.size() + 2 + kRandom || !name.startsWith(QLatin1Char('.'))
        || QStringView(name).mid(1, fileName.size()) != fileName || name.at(fileName.size() + 1) != QLatin1Char('.'))
        return false;
    const auto random = [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
    };
    const QStringView last = QStringView(name).last(kRandom);
    return std::all_of(last.begin(), last.end(), random);
}

} // namespace

SafeFile::ReadStatus SafeFile::read(const QString& path, qint64 maxSize, QByteArray& bytes, QString* error)
{
    bytes.clear();
    struct stat info {};
    // Looked at before opening: opening a FIFO could block and opening a
    // device could do something.
    if (::stat(encoded(path).constData(), &info) != 0) {
        const bool missing = errno == ENOENT || errno == ENOTDIR;
        fail(error, QStringLiteral("cannot open %1: %2").arg(path, lastError()));
        return missing ? ReadStatus::Missing : ReadStatus::Unreadable;
    }
    const int fd = S_ISREG(info.st_mode)
        ? ::open(encoded(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)
        : -1;
    if (fd >= 0 && ::fstat(fd, &info) != 0) {
        ::close(fd);
        fail(error, QStringLiteral("cannot read %1: %2").arg(path, lastError()));
        return ReadStatus::Unreadable;
    }
    if (!S_ISREG(info.st_mode)) {
        if (fd >= 0)
            ::close(fd);
        fail(error, QStringLiteral("%1 is %2").arg(path, kindOf(info.st_mode)));
        return ReadStatus::NotRegular;
    }
    if (fd < 0) {
        fail(error, QStringLiteral("cannot open %1: %2").arg(path, lastError()));
        return ReadStatus::Unreadable;
    }
    const bool ok = info.st_size <= maxSize && readAll(fd, info.st_size, maxSize, bytes);
    const int readError = errno;
    ::close(fd);
    if (info.st_size > maxSize || bytes.size() > maxSize) {
        bytes.clear();
        fail(error, QStringLiteral("%1 is larger than %2 bytes").arg(path).arg(maxSize));
        return ReadStatus::TooLarge;
    }
    if (!ok) {
        bytes.clear();
        fail(error, QStringLiteral("cannot read %1: %2").arg(path, qt_error_string(readError)));
        return ReadStatus::Unreadable;
    }
    return ReadStatus::Ok;
}

bool SafeFile::holds(const QString& path, const QByteArray& bytes)
{
    QByteArray current;
    return read(path, bytes.size(), current) == ReadStatus::Ok && current == bytes;
}

QString SafeFile::writeTarget(const QString& path, QString* error)
{
    QString current = path;
    for (int links = 0; links <= kMaxLinks; ++links) {
        struct stat info {};
        if (::lstat(encoded(current).constData(), &info) != 0) {
            if (errno == ENOENT && links == 0)
                return current; // a new file
            if (errno == ENOENT)
                fail(error, QStringLiteral("%1 is a link to %2, which does not exist").arg(path, current));
            else
                fail(error, QStringLiteral("cannot reach %1: %2").arg(current, lastError()));
            return {};
        }
        if (S_ISREG(info.st_mode))
            return links == 0 || mayWriteThroughLinks(path, current, info, error) ? current : QString();
        if (!S_ISLNK(info.st_mode)) {
            const QString what = links == 0 ? path
                                            : QStringLiteral("%1 leads to %2, which").arg(path, current);
            fail(error, QStringLiteral("%1 is %2; not writing over it").arg(what, kindOf(info.st_mode)));
            return {};
        }
        // Whoever else can write the link's folder can point the link
        // anywhere, between this look and the write.
        if (FolderAccess::othersMayWrite(QFileInfo(current).absolutePath())) {
            const QString what = links == 0 ? path : QStringLiteral("%1 leads to %2, which").arg(path, current);
            fail(error, QStringLiteral("%1 is a link in a folder that other users can write to; not following it")
                            .arg(what));
            return {};
        }
        const QString target = QFile::symLinkTarget(current);
        if (target.isEmpty()) {
            fail(error, QStringLiteral("cannot follow the link %1").arg(current));
            return {};
        }
        // symLinkTarget() resolves a relative link against the link's folder.
        current = target;
    }
    fail(error, QStringLiteral("too many links from %1").arg(path));
    return {};
}

bool SafeFile::write(const QString& path, const QByteArray& bytes, QString* error)
{
    const QString target = writeTarget(path, error);
    if (target.isEmpty())
        return false;
    const QByteArray targetName = encoded(target);
    mode_t mode = 0600;
    struct stat info {};
    if (::stat(targetName.constData(), &info) == 0) {
        if (::access(targetName.constData(), W_OK) != 0)
            return fail(error, QStringLiteral("%1 is read-only").arg(target));
        mode &= info.st_mode; // a stricter mode is kept
    }
    const QFileInfo targetInfo(target);
    const QString folder = targetInfo.absolutePath();
    QByteArray temporary = encoded(folder + QStringLiteral("/.") + targetInfo.fileName() + QStringLiteral(".XXXXXX"));
    // mkostemp creates the file readable and writable by its owner only.
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return fail(error, QStringLiteral("cannot write in %1: %2").arg(folder, lastError()));
    bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0 && (mode == 0600 || ::fchmod(fd, mode) == 0);
    int failure = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        failure = errno;
    }
    if (ok && ::rename(temporary.constData(), targetName.constData()) != 0) {
        ok = false;
        failure = errno;
    }
    if (!ok) {
        ::unlink(temporary.constData());
        return fail(error, QStringLiteral("cannot write %1: %2").arg(target, qt_error_string(failure)));
    }
    syncFolder(folder);
    return true;
}

bool SafeFile::makePrivateFolders(const QString& folder, QString* error)
{
    if (QFileInfo(folder).isDir())
        return true;
    QString current;
    for (const QString& part : QDir::cleanPath(folder).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        current += QLatin1Char('/') + part;
        if (::mkdir(encoded(current).constData(), 0700) != 0 && errno != EEXIST)
            return fail(error, QStringLiteral("Cannot create folder %1: %2").arg(current, lastError()));
    }
    if (!QFileInfo(folder).isDir())
        return fail(error, QStringLiteral("Cannot create folder %1: not a folder").arg(folder));
    return true;
}

QString SafeFile::moveAside(const QString& path, QString* error)
{
    return moveAside(path, QStringLiteral("damaged"), error);
}

QString SafeFile::moveAside(const QString& path, const QString& label, QString* error)
{
    for (int n = 1; n < kAsideNames; ++n) {
        const QString name = asideName(path, label, n);
        if (renameNoReplace(encoded(path), encoded(name))) {
            syncFolder(QFileInfo(path).absolutePath());
            return name;
        }
        if (errno != EEXIST)
            break;
    }
    fail(error, QStringLiteral("cannot rename %1: %2").arg(path, lastError()));
    return {};
}

QString SafeFile::keepCopy(const QString& path, const QByteArray& bytes, const QString& label, QString* error)
{
    for (int n = 1; n < kAsideNames; ++n) {
        const QString name = asideName(path, label, n);
        // O_EXCL: never over an earlier copy, nor through a link someone
        // left at that name.
        const int fd = ::open(encoded(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            break;
        bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
        const int failure = errno;
        ok = ::close(fd) == 0 && ok;
        if (!ok) {
            ::unlink(encoded(name).constData());
            fail(error, QStringLiteral("cannot write %1: %2").arg(name, qt_error_string(failure)));
            return {};
        }
        syncFolder(QFileInfo(name).absolutePath());
        return name;
    }
    fail(error, QStringLiteral("cannot keep a copy of %1: %2").arg(path, lastError()));
    return {};
}

int SafeFile::removeStaleTemporaries(const QStringList& paths)
{
    // Each folder is listed once, for the temporaries of all its targets.
    QMap<QString, QStringList> namesByFolder;
    for (const QString& path : paths) {
        QString target = writeTarget(path);
        if (target.isEmpty())
            target = path;
        const QFileInfo info(target);
        QStringList& names = namesByFolder[info.absolutePath()];
        if (!names.contains(info.fileName()))
            names.append(info.fileName());
    }
    const time_t now = ::time(nullptr);
    int removed = 0;
    for (auto it = namesByFolder.cbegin(); it != namesByFolder.cend(); ++it) {
        // Every name is looked at: QDir's name filters are regular
        // expressions underneath.
        const QDir folder(it.key());
        for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted)) {
            const auto ours = [&name](const QString& target) { return isTemporaryOf(name, target); };
            if (std::none_of(it.value().cbegin(), it.value().cend(), ours))
                continue;
            const QByteArray file = encoded(folder.filePath(name));
            struct stat st {};
            if (::lstat(file.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
                continue;
            if (now - st.st_mtime < kStaleSeconds)
                continue;
            if (::unlink(file.constData()) == 0)
                ++removed;
        }
    }
    return removed;
}

int SafeFile::removeStaleTemporaries(const QString& path)
{
    return removeStaleTemporaries(QStringList {path});
}
