/*
 * Reads and writes event files, with SafeFile handling the disk and EvFileCodec the bytes.
 * SafeFile's statuses are mapped onto EvFile's, and errors are reported through an optional
 * string. A read clears both outputs first, so on any failure the records are empty and the byte
 * copy is empty.
 */
#include "events/EvFile.h"

#include "platform/SafeFile.h"

namespace {

// Sets the text only when a string was given. It always returns false, so callers can return its
// result directly.
bool failWith(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

EvFile::ReadStatus EvFile::read(const QString& path, EvRecordList& records, QString* error, QByteArray* bytesRead)
{
    records.clear();
    if (bytesRead)
        bytesRead->clear();
    QByteArray bytes;
    switch (SafeFile::read(path, kMaxFileSize, bytes, error)) {
    case SafeFile::ReadStatus::Ok:
        break;
    case SafeFile::ReadStatus::Missing:
        return ReadStatus::Missing;
    case SafeFile::ReadStatus::NotRegular:
        return ReadStatus::NotRegular;
    case SafeFile::ReadStatus::Unreadable:
        return ReadStatus::Unreadable;
    case SafeFile::ReadStatus::TooLarge:
        // A file over the limit is reported as damaged rather than unreadable, since it was there
        // and regular.
        return ReadStatus::Damaged;
    }
    QString why;
    if (!EvFileCodec::decode(bytes, records, &why)) {
        // The decoder's reason gets the path in front, for example "path: truncated row (at byte
        // 812)".
        failWith(error, QStringLiteral("%1: %2").arg(path, why));
        return ReadStatus::Damaged;
    }
    if (bytesRead)
        *bytesRead = std::move(bytes);
    return ReadStatus::Ok;
}

bool EvFile::write(const QString& path, const std::vector<const EvRecord*>& records, QString* error)
{
    // The whole file is encoded in memory first, so the size check in writeBytes sees its final
    // length.
    return writeBytes(path, EvFileCodec::encode(records), error);
}

bool EvFile::writeBytes(const QString& path, const QByteArray& bytes, QString* error)
{
    // Checked before anything on disk is touched, so an oversized result leaves the old file as it
    // was.
    if (bytes.size() > kMaxFileSize) {
        return failWith(error,
            QStringLiteral("not writing %1: %2 bytes are more than the %3 an event file may hold")
                .arg(path)
                .arg(bytes.size())
                .arg(kMaxFileSize));
    }
    // A file that already holds these bytes is left as it is: no
    // replacement, no fsync.
    if (SafeFile::holds(path, bytes))
        return true;
    return SafeFile::write(path, bytes, error);
}
