#include "platform/FileHive.h"

#include "platform/EventFolder.h"
#include "platform/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

FileHive::FileHive(QString path)
    : m_path(std::move(path))
{
    // A crash during an earlier run's write may have left its temporary file.
    SafeFile::removeStaleTemporaries(m_path);
    load();
}

QString FileHive::defaultPath()
{
    QString base = EventFolder::xdgFolder(
        QProcessEnvironment::systemEnvironment(), QStringLiteral("XDG_CONFIG_HOME"), QStringLiteral("/.config"));
    // No home folder known at all: Qt's answer, "/".
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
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
    QString error;
    const SafeFile::ReadStatus status = SafeFile::read(m_path, kMaxFileSize, bytes, &error);
    const bool readable = status == SafeFile::ReadStatus::Ok || status == SafeFile::ReadStatus::Missing;
    if (bytes == m_diskBytes && readable == m_readable && !m_diskBytes.isNull())
        return;
    if (!readable)
        qWarning("Kalvex!: settings not read, and not written over: %s", qPrintable(error));
    m_diskBytes = bytes.isNull() ? QByteArray("") : bytes;
    m_readable = readable;
    m_document = readable ? HiveDocument::parse(bytes) : HiveDocument();
    m_documentSize = m_document.toBytes().size();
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
    const std::optional<RegistryValue> before = m_document.value(key, name);
    const qsizetype lineBefore = m_document.valueLineSize(key, name);
    if (!m_document.setValue(key, name, value))
        return false;
    const qint64 size = m_documentSize - lineBefore + m_document.valueLineSize(key, name);
    // What we write must read back: a file past the read limit would take
    // every setting with it at the next start.
    if (size > kMaxFileSize) {
        if (before)
            m_document.setValue(key, name, *before);
        else
            m_document.removeValue(key, name);
        qWarning("Kalvex!: the setting %s is not saved: the settings file would grow to %lld bytes, more than the "
                 "%lld it may hold",
            qPrintable(name), size, kMaxFileSize);
        return fail(QStringLiteral("%1 would take the settings file past %2 bytes").arg(name).arg(kMaxFileSize));
    }
    m_documentSize = size;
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
    // Compared with the file itself, not the copy last read: another
    // program may have written it since the key was opened.
    if (SafeFile::holds(m_path, bytes)) {
        m_diskBytes = bytes;
        m_dirty = false;
        return true;
    }
    return writeFile(bytes);
}

bool FileHive::fail(const QString& text)
{
    m_error = text;
    return false;
}

bool FileHive::writeFile(const QByteArray& bytes)
{
    // Replacing a file we could not read would lose whatever it holds.
    if (!m_readable)
        return fail(QStringLiteral("Cannot read %1; not overwriting it").arg(m_path));
    // setValue keeps within the limit; a hand-made file that only grows by
    // being written in our own layout could still cross it.
    if (bytes.size() > kMaxFileSize)
        return fail(QStringLiteral("Not writing %1: %2 bytes would not be read back").arg(m_path).arg(bytes.size()));
    // Configuration folders are private to their owner.
    QString error;
    if (!SafeFile::makePrivateFolders(QFileInfo(m_path).absolutePath(), &error)
        || !SafeFile::write(m_path, bytes, &error))
        return fail(QStringLiteral("%1: %2").arg(m_path, error));
    m_diskBytes = bytes;
    m_documentSize = bytes.size();
    m_dirty = false;
    return true;
}
