#include "platform/SingleInstance.h"

#include "platform/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QStringList>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Why a folder may not hold our lock; empty when it may. A folder that
// someone else owns or may write could hold a lock file of theirs and keep
// the program from starting.
QString unfitness(const QString& folder)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(folder).constData(), &st) != 0)
        return QStringLiteral("%1: %2").arg(folder, qt_error_string(errno));
    if (!S_ISDIR(st.st_mode))
        return QStringLiteral("%1 is not a folder").arg(folder);
    if (st.st_uid != ::getuid())
        return QStringLiteral("%1 belongs to another user").arg(folder);
    if ((st.st_mode & 077) != 0)
        return QStringLiteral("%1 is open to other users").arg(folder);
    return {};
}

// Beside the help pages the program caches ($XDG_CACHE_HOME/kalvex).
QString cacheFolder()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return base.isEmpty() ? QString() : base + QStringLiteral("/kalvex/lock");
}

} // namespace

SingleInstance::SingleInstance(const QString& name)
    : m_name(name)
{
}

SingleInstance::~SingleInstance()
{
    release();
}

QString SingleInstance::chooseLockFolder(const QByteArray& runtimeDir, const QString& sharedRoot,
    const QString& cacheFolder, QStringList* why)
{
    const auto passOver = [why](const QString& reason) {
        if (why)
            why->append(reason);
    };
    if (!runtimeDir.isEmpty()) {
        const QString runtime = QFile::decodeName(runtimeDir);
        const QString reason = unfitness(runtime);
        if (reason.isEmpty())
            return runtime;
        passOver(QStringLiteral("XDG_RUNTIME_DIR not used: ") + reason);
    }
    const QString shared = sharedRoot + QStringLiteral("/kalvex-") + QString::number(::getuid());
    // Failures show in unfitness(), which says why the folder is unusable.
    SafeFile::makePrivateFolders(shared);
    const QString reason = unfitness(shared);
    if (reason.isEmpty())
        return shared;
    passOver(reason);
    if (cacheFolder.isEmpty())
        return {};
    SafeFile::makePrivateFolders(cacheFolder);
    const QString cacheReason = unfitness(cacheFolder);
    if (cacheReason.isEmpty())
        return cacheFolder;
    passOver(cacheReason);
    return {};
}

QString SingleInstance::lockFolder()
{
    QStringList why;
    const QString folder = chooseLockFolder(qgetenv("XDG_RUNTIME_DIR"), QStringLiteral("/tmp"), cacheFolder(), &why);
    if (!why.isEmpty()) {
        qWarning("Kalvex!: %s; %s", qPrintable(why.join(QStringLiteral("; "))),
            folder.isEmpty() ? "no folder for the lock file" : qPrintable(QStringLiteral("locking in ") + folder));
    }
    return folder;
}

QString SingleInstance::lockPath() const
{
    const QString folder = lockFolder();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + m_name + QStringLiteral(".lock");
}

SingleInstance::Outcome SingleInstance::acquire()
{
    if (m_fd >= 0)
        return Outcome::Acquired;
    const QString path = lockPath();
    if (path.isEmpty()) {
        m_error = QStringLiteral("no private folder for the lock file");
        return Outcome::Failed;
    }
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        m_error = QStringLiteral("cannot open the lock file %1: %2").arg(path, qt_error_string(errno));
        return Outcome::Failed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        m_error = QStringLiteral("cannot lock %1: %2").arg(path, qt_error_string(errno));
        ::close(fd);
        return held ? Outcome::HeldByAnother : Outcome::Failed;
    }
    m_fd = fd;
    return Outcome::Acquired;
}

void SingleInstance::release()
{
    if (m_fd < 0)
        return;
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
}
