#include "events/EvFile.h"

#include "events/EvFileCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>
#include <unistd.h>

namespace {

bool failWith(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// Makes the rename itself durable: the new directory entry reaches the disk
// with the file.
void syncFolder(const QString& path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

EvFile::ReadStatus EvFile::read(const QString& path, std::vector<EvRecord>& records, QString* error)
{
    records.clear();
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) {
        const QString why = info.exists() ? QStringLiteral("not a regular file") : QStringLiteral("no such file");
        failWith(error, QStringLiteral("cannot open %1: %2").arg(path, why));
        return ReadStatus::CannotOpen;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        failWith(error, QStringLiteral("cannot open %1: %2").arg(path, file.errorString()));
        return ReadStatus::CannotOpen;
    }
    if (file.size() > kMaxFileSize) {
        failWith(error, QStringLiteral("%1 is too large").arg(path));
        return ReadStatus::Damaged;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        failWith(error, QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
        return ReadStatus::Damaged;
    }
    QString why;
    if (!EvFileCodec::decode(bytes, records, &why)) {
        failWith(error, QStringLiteral("%1: %2").arg(path, why));
        return ReadStatus::Damaged;
    }
    return ReadStatus::Ok;
}

bool EvFile::write(const QString& path, const std::vector<const EvRecord*>& records, QString* error)
{
    return writeBytes(path, EvFileCodec::encode(records), error);
}

bool EvFile::writeBytes(const QString& path, const QByteArray& bytes, QString* error)
{
    // A file that already holds these bytes is left as it is: no
    // replacement, no fsync.
    QFile current(path);
    if (current.size() == bytes.size() && current.open(QIODevice::ReadOnly) && current.readAll() == bytes)
        return true;
    QSaveFile file(path);
    // Never fall back to writing over the old file in place.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return failWith(error, QStringLiteral("cannot create %1: %2").arg(path, file.errorString()));
    if (file.write(bytes) != bytes.size() || !file.flush())
        return failWith(error, QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    if (::fsync(file.handle()) != 0)
        return failWith(error, QStringLiteral("cannot write %1 to the disk").arg(path));
    if (!file.commit())
        return failWith(error, QStringLiteral("cannot replace %1: %2").arg(path, file.errorString()));
    syncFolder(path);
    return true;
}
