#include "platform/FileHive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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

// Makes the rename itself durable; a folder that cannot be synced still
// holds the new file, so a failure here is not reported.
void syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// Without HOME (as in some system services) Qt would answer "/"; the
// password database knows the real home folder.
QString homeFolder()
{
    if (!qEnvironmentVariableIsEmpty("HOME"))
        return QDir::homePath();
    const passwd* entry = ::getpwuid(::getuid());
    return entry && entry->pw_dir ? QFile::decodeName(entry->pw_dir) : QDir::homePath();
}

} // namespace

FileHive::FileHive(QString path)
    : m_path(std::move(path))
{
    load();
}

QString FileHive::defaultPath()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = homeFolder() + QStringLiteral("/.config");
    return base + QStringLiteral("/kalvex/registry.reg");
}

QString FileHive::path() const
{
    return m_path;
}

QString FileHive::errorString() const
{
    return m_error;
}

void FileHive::load()
{
    QByteArray bytes;
    bool readable = true;
    QFile file(m_path);
    if (file.exists()) {
        readable = file.open(QIODevice::ReadOnly);
        if (readable) {
            bytes = file.readAll();
            readable = file.error() == QFileDevice::NoError;
        }
    }
    if (bytes == m_diskBytes && readable == m_readable && !m_diskBytes.isNull())
        return;
    m_diskBytes = bytes.isNull() ? QByteArray("") : bytes;
    m_readable = readable;
    m_document = readable ? HiveDocument::parse(bytes) : HiveDocument();
    m_dirty = false;
}

void FileHive::refresh()
{
    load();
}

bool FileHive::keyExists(const QString& key) const
{
    return m_document.hasKey(key);
}

bool FileHive::createKey(const QString& key)
{
    if (m_document.hasKey(key))
        return true;
    const HiveDocument before = m_document;
    if (!m_document.addKey(key))
        return fail(QStringLiteral("Key name cannot be stored: %1").arg(key));
    if (!writeFile(m_document.toBytes())) {
        m_document = before;
        return false;
    }
    return true;
}

std::optional<RegistryValue> FileHive::value(const QString& key, const QString& name) const
{
    return m_document.value(key, name);
}

bool FileHive::setValue(const QString& key, const QString& name, const RegistryValue& value)
{
    if (!m_document.setValue(key, name, value))
        return false;
    m_dirty = true;
    return true;
}

// A save that would write what the file already holds is skipped: no
// replacement, no fsync.
bool FileHive::flush()
{
    if (!m_dirty)
        return true;
    const QByteArray bytes = m_document.toBytes();
    if (fileHolds(bytes)) {
        m_diskBytes = bytes;
        m_dirty = false;
        return true;
    }
    return writeFile(bytes);
}

bool FileHive::fileHolds(const QByteArray& bytes) const
{
    QFile file(m_path);
    if (file.size() != bytes.size() || !file.open(QIODevice::ReadOnly))
        return false;
    return file.readAll() == bytes;
}

bool FileHive::fail(const QString& text)
{
    m_error = text;
    return false;
}

bool FileHive::makeFolder(const QString& folder)
{
    if (QFileInfo(folder).isDir())
        return true;
    // Configuration folders are private to their owner.
    QString current;
    const QStringList parts = QDir::cleanPath(folder).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        current += QLatin1Char('/') + part;
        if (::mkdir(QFile::encodeName(current).constData(), 0700) != 0 && errno != EEXIST)
            return fail(QStringLiteral("Cannot create folder %1: %2").arg(current, qt_error_string(errno)));
    }
    if (!QFileInfo(folder).isDir())
        return fail(QStringLiteral("Cannot create folder %1: not a folder").arg(folder));
    return true;
}

bool FileHive::writeFile(const QByteArray& bytes)
{
    // Replacing a file we could not read would lose whatever it holds.
    if (!m_readable)
        return fail(QStringLiteral("Cannot read %1; not overwriting it").arg(m_path));
    const QFileInfo info(m_path);
    const QString folder = info.absolutePath();
    if (!makeFolder(folder))
        return false;
    QByteArray temporary = QFile::encodeName(folder + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return fail(QStringLiteral("Cannot write in %1: %2").arg(folder, qt_error_string(errno)));
    // mkostemp creates the file readable and writable by its owner only.
    bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
    int error = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && ::rename(temporary.constData(), QFile::encodeName(info.absoluteFilePath()).constData()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(temporary.constData());
        return fail(QStringLiteral("Cannot write %1: %2").arg(m_path, qt_error_string(error)));
    }
    syncFolder(folder);
    m_diskBytes = bytes;
    m_dirty = false;
    return true;
}
