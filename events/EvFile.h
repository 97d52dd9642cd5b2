#pragma once

#include "events/EvFileCodec.h"

#include <QString>

#include <vector>

// An event file on disk. Reading takes the whole file and decodes it;
// writing replaces the file atomically (a temporary file in the same folder,
// flushed to the disk, then renamed over the old one), so a failed or
// interrupted write leaves the previous file whole. Both go through
// SafeFile: a FIFO, a device or a folder in the file's place is neither
// read nor replaced, and a symbolic link is followed to its regular file.
class EvFile {
public:
    enum class ReadStatus {
        Ok,
        Missing, // nothing there: a first run
        NotRegular, // a folder, FIFO, device or socket in its place
        Unreadable, // a regular file that could not be opened or read
        Damaged, // read, but too large or not a valid event file
    };

    // The largest event file read or written: about 150,000 typical
    // events. Loading needs at most about 50 bytes of memory per byte of
    // file (a file of empty rows, 4 bytes each), typically about 4, so a
    // file within the limit never needs more than about 850 MB.
    static constexpr qint64 kMaxFileSize = qint64(16) << 20;

    // bytes, when given, receives the file as read (empty unless Ok).
    static ReadStatus read(const QString& path, EvRecordList& records, QString* error = nullptr,
        QByteArray* bytes = nullptr);
    // Refuses to write more than kMaxFileSize bytes, which no reader would
    // take back.
    static bool write(const QString& path, const std::vector<const EvRecord*>& records, QString* error = nullptr);
    // Writes bytes with the same atomic replacement.
    static bool writeBytes(const QString& path, const QByteArray& bytes, QString* error = nullptr);
};
