#include "platform/SingleInstance.h"

#include "platform/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

constexpr qint64 kMaxNote = 256;

// Opens the lock file without following a link in its place: a link there
// could make us create or lock a file elsewhere.
int openLock(const QString& path)
{
    return ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

} // namespace

SingleInstance::SingleInstance(const QStringList& files)
{
    for (const QString& file : files) {
        if (!file.isEmpty())
            m_files.append(file);
    }
}

SingleInstance::~SingleInstance()
{
    release();
}

QString SingleInstance::lockPathFor(const QString& file)
{
    // A file that is a link is guarded where its target lies; a folder that
    // is a link, where the folder really is.
    const QFileInfo info(file);
    const QString real = info.exists() ? info.canonicalFilePath() : QString();
    const QFileInfo target(real.isEmpty() ? file : real);
    const QString folder = QFileInfo(target.absolutePath()).canonicalFilePath();
    return (folder.isEmpty() ? target.absolutePath() : folder) + QLatin1Char('/') + target.fileName()
        + QStringLiteral(".lock");
}

SingleInstance::Outcome SingleInstance::acquire()
{
    if (m_held)
        return Outcome::Acquired;
    m_problems.clear();
    for (const QString& file : m_files) {
        QString error;
        if (!SafeFile::makePrivateFolders(QFileInfo(file).absolutePath(), &error)) {
            m_problems.append(error);
            continue;
        }
        const QString path = lockPathFor(file);
        const int fd = openLock(path);
        if (fd < 0) {
            m_problems.append(QStringLiteral("cannot open the lock file %1: %2").arg(path, qt_error_string(errno)));
            continue;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const bool held = errno == EWOULDBLOCK;
            if (!held)
                m_problems.append(QStringLiteral("cannot lock %1: %2").arg(path, qt_error_string(errno)));
            ::close(fd);
            if (held) {
                release();
                return Outcome::HeldByAnother;
            }
            continue;
        }
        m_fds.push_back(fd);
    }
    // A note left by an earlier copy names nobody now.
    if (!m_fds.empty() && ::ftruncate(m_fds.front(), 0) != 0)
        m_problems.append(QStringLiteral("cannot clear %1: %2").arg(lockPathFor(m_files.front()), qt_error_string(errno)));
    m_held = true;
    return Outcome::Acquired;
}

void SingleInstance::release()
{
    for (const int fd : m_fds) {
        ::flock(fd, LOCK_UN);
        ::close(fd);
    }
    m_fds.clear();
    m_held = false;
}

bool SingleInstance::writeNote(const QByteArray& note)
{
    if (m_fds.empty() || note.size() > kMaxNote)
        return false;
    const int fd = m_fds.front();
    return ::ftruncate(fd, 0) == 0 && ::pwrite(fd, note.constData(), size_t(note.size()), 0) == note.size();
}

QByteArray SingleInstance::readNote(const QString& file)
{
    const int fd = ::open(QFile::encodeName(lockPathFor(file)).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return {};
    QByteArray note(kMaxNote, '\0');
    const ssize_t n = ::pread(fd, note.data(), size_t(note.size()), 0);
    ::close(fd);
    return n > 0 ? note.left(n).trimmed() : QByteArray();
}
